/*
 * Covers the path of a window command from its text to its effect. A line is cut into id and
 * operation, the id selects a target, and an ordered table of patterns turns the operation into a
 * WindowOp or nothing. The later tests take the effects one by one: levels, show steps,
 * fullscreen, style bits, minimum size and placement. These are calculations and small trackers
 * that work on plain values, so the expected results can be worked out by hand.
 */
#include "windows/window_ops.h"

#include "wire/command_table.h"
#include "wire/menu_blocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace zelkor::windows {
namespace {

// Indexed by the numeric value of OpKind, so the order must follow the enum. A kind inserted there
// without a name at the same place here would shift the names after it. "fullscreen=" tells
// setting a state apart from the plain "fullscreen" toggle.
constexpr const char* kKindNames[] = {
    "geom",      "hide",         "hidewin",     "show",       "center",      "minimize", "restore",
    "zoom",      "minsize",      "zoomfactor",  "fullscreen", "fullscreen=", "maximize", "ontop",
    "resizable", "clickthrough", "level",       "pos",        "spos",        "pxsize",   "fsscreen",
    "onscreen",  "rescue",       "hideonclose", "presence",   "app_hide",    "app_show",
};

// A short text of the kind and the arguments it carries, "-" for nothing.
std::string describe(const std::optional<WindowOp>& op) {
    // Flattens an operation into text so that one string comparison checks the kind and its
    // arguments together.
    if (!op) return "-";
    std::string s = kKindNames[static_cast<int>(op->kind)];
    char buf[96];
    switch (op->kind) {
    case OpKind::geom:
    case OpKind::fullscreen_set:
    case OpKind::ontop:
    case OpKind::resizable:
    case OpKind::clickthrough:
    case OpKind::rescue:
    case OpKind::hideonclose:
    case OpKind::presence:
        return s + (op->flag ? " 1" : " 0");
    case OpKind::show:
    case OpKind::app_show:
        // For the two show kinds the flag means quiet, not on or off, and is printed as a word.
        return s + (op->flag ? " quiet" : "");
    case OpKind::minsize:
    case OpKind::pxsize:
        return s + " " + std::to_string(op->size.width) + "x" + std::to_string(op->size.height);
    case OpKind::zoomfactor:
        // %g drops trailing zeros, so 1.5 prints as "1.5" and 20.0 as "20".
        std::snprintf(buf, sizeof buf, " %g", op->fraction);
        return s + buf;
    case OpKind::level:
        return s + " '" + op->name + "'";
    case OpKind::pos:
        return s + " " + std::to_string(op->point.x) + " " + std::to_string(op->point.y);
    case OpKind::spos:
        std::snprintf(buf, sizeof buf, " %d %g %g %s", op->index, op->spos_x, op->spos_y,
                      op->spos_pixels ? "px" : "pt");
        return s + buf;
    case OpKind::fsscreen:
        return s + " " + std::to_string(op->index);
    // Kinds without arguments end here. A new kind that carries some needs its own case above, or
    // the tests would not notice wrong values.
    default:
        return s;
    }
}

constexpr OpTarget kM = OpTarget::main_window;
constexpr OpTarget kS = OpTarget::secondary_window;
constexpr OpTarget kN = OpTarget::no_window;
constexpr OpTarget kA = OpTarget::app;

// Rows that compare for equality reject a trailing space, as "hide " shows, while prefix rows
// accept more: "showx" still shows. Flags are on only for "1", so "resizable true" means off. Bad
// numbers mostly drop the operation, yet "fsscreen x" becomes index 0. The same text can give
// different kinds by target: "hide" hides the app when there is no main window, and "fullscreen"
// on a secondary window maximizes.
TEST(WindowOpGrammar, EveryRowForEveryKindOfTarget) {
    const struct {
        std::string_view op;
        OpTarget target;
        std::string_view expected;
    } cases[] = {
        {"geom 1", kM, "geom 1"},
        {"geom 0", kS, "geom 0"},
        {"geom 1", kN, "geom 1"},
        {"geom 1", kA, "geom 1"},
        {"geom", kM, "-"},
        {"geom 2", kM, "-"},
        {"geom 1 ", kM, "-"},

        {"hide", kM, "hide"},
        {"hide", kS, "hide"},
        {"hide", kN, "-"},
        {"hide", kA, "app_hide"},
        {"hide ", kM, "-"},
        {"hidewin", kS, "hidewin"},
        {"hidewin", kA, "-"},

        {"show", kM, "show"},
        {"show 0", kS, "show quiet"},
        {"show 1", kM, "show"},
        {"showx", kM, "show"},
        {"show 00", kM, "show"},
        {"show", kN, "-"},
        {"show 0", kA, "app_show quiet"},
        {"show", kA, "app_show"},

        {"center", kS, "center"},
        {"minimize", kM, "minimize"},
        {"restore", kS, "restore"},
        {"zoom", kM, "zoom"},
        {"zoom ", kM, "-"},
        {"center", kN, "-"},
        {"minimize", kA, "-"},

        {"minsize 300x200", kM, "minsize 300x200"},
        {"minsize 300x200", kS, "minsize 300x200"},
        {"minsize 0x0", kM, "minsize 0x0"},
        {"minsize 300", kM, "-"},
        {"minsize x", kM, "-"},
        {"minsize", kM, "-"},

        {"zoomfactor 1.5", kS, "zoomfactor 1.5"},
        {"zoomfactor 0", kM, "-"},
        {"zoomfactor -2", kM, "-"},
        {"zoomfactor abc", kM, "-"},
        {"zoomfactor", kM, "-"},

        {"fullscreen", kM, "fullscreen"},
        {"fullscreen", kS, "maximize"},
        {"fullscreen 1", kM, "fullscreen= 1"},
        {"fullscreen 0", kM, "fullscreen= 0"},
        {"fullscreen yes", kM, "fullscreen= 0"},
        {"fullscreen 0", kS, "maximize"},
        {"fullscreen1", kM, "maximize"},
        {"fullscreen", kN, "-"},

        {"ontop 1", kS, "ontop 1"},
        {"ontop 0", kM, "ontop 0"},
        {"ontop", kM, "-"},
        {"resizable 1", kS, "resizable 1"},
        {"resizable true", kM, "resizable 0"},
        {"clickthrough 1", kM, "clickthrough 1"},
        {"clickthrough 1", kS, "-"},

        {"level floating", kS, "level 'floating'"},
        {"level ", kM, "level ''"},
        {"level", kM, "-"},

        {"pos 10 20", kM, "pos 10 20"},
        {"pos -5 -6", kS, "pos -5 -6"},
        {"pos 10", kM, "-"},
        {"pos a b", kM, "-"},

        {"spos 1 10 20", kM, "spos 1 10 20 pt"},
        {"spos 0 10.5 2 px", kS, "spos 0 10.5 2 px"},
        {"spos 0 1 2px", kM, "spos 0 1 2 px"},
        {"spos 0 1 2 pxx", kM, "spos 0 1 2 pt"},
        {"spos 0 1 2 pt", kM, "spos 0 1 2 pt"},
        {"spos 0 1", kM, "-"},
        {"spos a 1 2", kM, "-"},
        {"spos 2 -3 -4.25", kM, "spos 2 -3 -4.25 pt"},

        {"pxsize 800 600", kS, "pxsize 800x600"},
        {"pxsize 0 600", kM, "-"},
        {"pxsize 800", kM, "-"},
        {"pxsize -1 5", kM, "-"},

        {"fsscreen 2", kM, "fsscreen 2"},
        {"fsscreen x", kS, "fsscreen 0"},
        {"onscreen", kS, "onscreen"},
        {"onscreen ", kM, "-"},

        {"rescue 1", kM, "rescue 1"},
        {"rescue 0", kS, "rescue 0"},
        {"rescue 0", kA, "rescue 0"},
        {"rescue 1", kN, "-"},

        {"hideonclose 1", kM, "hideonclose 1"},
        {"hideonclose 1", kS, "-"},
        {"presence 0", kM, "presence 0"},
        {"presence 1", kM, "presence 1"},
        {"presence 1", kS, "-"},

        {"wiggle", kM, "-"},
        {"", kM, "-"},
        {"HIDE", kM, "-"},
        {" hide", kM, "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(parse_window_op(c.op, c.target)), c.expected)
            << "\"" << c.op << "\" target " << static_cast<int>(c.target);
}

TEST(WindowOpGrammar, WholeLinesThroughTheCommandCut) {
    // The dispatcher cuts the id and the operation text; the id then picks the
    // target. "-" marks a line that is no WINOP or does nothing.
    const std::set<std::string> registered{"a", "popup1"};
    // A bare "-" means that no WINOP was recognised. "b: -" means that the line was one, but the
    // operation has no effect on that target. Id b is unregistered, and "geom 1" still passes for
    // it because that row needs an id and no window.
    const struct {
        std::string_view line;
        bool has_main;
        std::string_view expected;
    } cases[] = {
        {"WINOP hide", true, "main: hide"},
        {"WINOP@main fullscreen", true, "main: fullscreen"},
        {"WINOP@ fullscreen", true, "main: fullscreen"}, // the empty id is the main window
        {"WINOP@a fullscreen", true, "a: maximize"},
        {"WINOP@a show 0", true, "a: show quiet"},
        {"WINOP@a clickthrough 1", true, "a: -"},
        {"WINOP@b hide", true, "b: -"},
        {"WINOP@b geom 1", true, "b: geom 1"},
        {"WINOP@a pos 1 2 3", true, "a: pos 1 2"},
        {"WINOP hide", false, "main: app_hide"},
        {"WINOP@main show 0", false, "main: app_show quiet"},
        {"WINOP minimize", false, "main: -"},
        {"WINOP@a", true, "-"},   // no space after the id: dropped
        {"WINOPhide", true, "-"}, // any other character after WINOP: no WINOP
        {"WINOP", true, "-"},
    };
    for (const auto& c : cases) {
        const wire::MenuBuilder builder;
        const auto args = wire::match_command(c.line, builder);
        std::string got = "-";
        if (args && args->id == wire::CommandId::winop) {
            // The target depends on the id, on whether a main window exists and on whether the id
            // is registered. The main id without a main window becomes the app, which is why
            // "WINOP hide" then gives app_hide.
            const OpTarget target =
                op_target(args->window_id, c.has_main, registered.contains(args->window_id));
            // The empty id and "main" are the same window, so both are printed alike.
            const std::string id = is_main_id(args->window_id) ? "main" : args->window_id;
            got = id + ": " + describe(parse_window_op(args->text, target));
        }
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

// The first row that fits wins, so the order is part of the grammar. "fullscreen 1" must meet the
// main-only row with the trailing space before the bare prefix row, which would turn it into
// maximize. A secondary window fails both main-only rows and reaches that last one.
TEST(WindowOpGrammar, TableRowsAreInMatchingOrderWithTheirWindowRules) {
    std::vector<std::string> rows;
    for (const OpRow& row : window_op_table()) {
        std::string text(row.patterns[0]);
        // The second pattern is an optional alternative; empty means that the row has one pattern.
        if (!row.patterns[1].empty()) text += "|" + std::string(row.patterns[1]);
        // "=" stands for equality and "^" for a prefix. Patterns that end in a space show up as
        // two spaces before the sign, and that space makes "minsize" without arguments fail.
        text += row.match == OpMatch::equals ? " =" : " ^";
        text += row.windows == OpWindows::any_id      ? " id"
                : row.windows == OpWindows::main_only ? " main"
                                                      : " any";
        rows.push_back(text);
    }
    EXPECT_EQ(
        rows,
        (std::vector<std::string>{
            "geom 1|geom 0 = id", "hide = any",        "hidewin = any",     "show ^ any",
            "center = any",       "minimize = any",    "restore = any",     "zoom = any",
            "minsize  ^ any",     "zoomfactor  ^ any", "fullscreen = main", "fullscreen  ^ main",
            "fullscreen ^ any",   "ontop  ^ any",      "resizable  ^ any",  "clickthrough  ^ main",
            "level  ^ any",       "pos  ^ any",        "spos  ^ any",       "pxsize  ^ any",
            "fsscreen  ^ any",    "onscreen = any",    "rescue  ^ any",     "hideonclose  ^ main",
            "presence  ^ main",
        }));
}

// Names are compared with case. Unknown ones must fall back in both functions alike, or the stored
// level would disagree with the one applied. Floating and overlay share an action but are stored
// under their own names.
TEST(WindowOpEffects, LevelsAndWhatTheMainWindowStores) {
    const struct {
        std::string_view name;
        LevelAction action;
        std::string_view stored;
    } cases[] = {
        {"floating", LevelAction::topmost, "floating"},
        {"overlay", LevelAction::topmost, "overlay"},
        {"desktop", LevelAction::bottom, "desktop"},
        {"normal", LevelAction::not_topmost, "normal"},
        {"sideways", LevelAction::not_topmost, "normal"},
        {"", LevelAction::not_topmost, "normal"},
        {"Floating", LevelAction::not_topmost, "normal"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(level_action(c.name), c.action) << c.name;
        EXPECT_EQ(stored_level(c.name), c.stored) << c.name;
    }
}

// The order is part of the result: a minimized window is restored before it is shown, and the
// foreground comes after showing. The quiet variants contain neither set_foreground nor
// report_state.
TEST(WindowOpEffects, ShowStepsByMinimizedAndQuiet) {
    using enum ShowStep;
    EXPECT_EQ(show_steps(true, true), (std::vector{show_noactivate, show_na}));
    EXPECT_EQ(show_steps(true, false), (std::vector{restore, show, set_foreground, report_state}));
    EXPECT_EQ(show_steps(false, true), (std::vector{show_na}));
    EXPECT_EQ(show_steps(false, false), (std::vector{show, set_foreground, report_state}));
}

TEST(WindowOpEffects, FullscreenSavesOnceAndRestoresOnce) {
    FullscreenTracker<std::string> fs;
    EXPECT_FALSE(fs.active());
    EXPECT_FALSE(fs.leave()); // off already: nothing to restore

    // WS_VISIBLE together with WS_OVERLAPPEDWINDOW, the style of an ordinary visible window.
    const std::uint32_t visible_overlapped = 0x10cf0000;
    EXPECT_TRUE(fs.enter(visible_overlapped, 0x100, "placement 1"));
    EXPECT_TRUE(fs.active());
    // If this call replaced the save, leaving would restore the style and placement the window had
    // while fullscreen.
    EXPECT_FALSE(fs.enter(0x00cf0000, 0x200, "placement 2")); // on already: keeps the save

    const auto saved = fs.leave();
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->style, visible_overlapped);
    EXPECT_EQ(saved->ex_style, 0x100u);
    EXPECT_EQ(saved->placement, "placement 1");
    EXPECT_FALSE(fs.active());
    EXPECT_FALSE(fs.leave());

    // Caption and thick frame go, everything else stays, popup comes.
    EXPECT_EQ(fullscreen_style(visible_overlapped), 0x900b0000u);
    // The cleared bits are 0x00c40000. From 0xffffffff that leaves 0xff3bffff, where the popup bit
    // was set already; from 0 only the popup bit remains.
    EXPECT_EQ(fullscreen_style(0xffffffff), 0xff3bffffu);
    EXPECT_EQ(fullscreen_style(0), 0x80000000u);
}

// The resizable bits are 0x00050000, thick frame and maximize box, and other bits stay untouched.
// The size function takes the outer size, the wanted client and the present client, and adds the
// difference: 808 + 800 - 808 = 800 and 431 + 400 - 408 = 423.
TEST(WindowOpEffects, StyleBitsKeepTheClientSize) {
    EXPECT_EQ(with_style_bits(0x00cf0000, kResizableBits, false), 0x00ca0000u);
    EXPECT_EQ(with_style_bits(0x00ca0000, kResizableBits, true), 0x00cf0000u);
    EXPECT_EQ(with_style_bits(0x00cf0000, 0x00c00000, false), 0x000f0000u);
    // Dropping the thick frame shrank the frame by 8 each way: the client grew.
    EXPECT_EQ(outer_keeping_client({808, 431}, {800, 400}, {808, 408}), Size(800, 423));
    // The opposite case: the client shrank by 8 each way, so the outer size grows by 8. Equal
    // clients give nothing, so no resize is asked for.
    EXPECT_EQ(outer_keeping_client({816, 439}, {800, 400}, {792, 392}), Size(824, 447));
    EXPECT_EQ(outer_keeping_client({816, 439}, {800, 400}, {800, 400}), std::nullopt);
}

// Width and height are judged separately: a stored value of zero or less sets no limit on that
// axis. Others are multiplied by the scale, 300 * 1.5 = 450. Suspension lifts both limits.
TEST(WindowOpEffects, MinimumTrackSizeAndItsSuspension) {
    const struct {
        Size stored;
        double scale;
        bool suspended;
        std::optional<int> width, height;
    } cases[] = {
        {{300, 200}, 1.5, false, 450, 300},
        {{301, 0}, 1.5, false, 452, std::nullopt}, // 451.5 away from zero
        {{0, 200}, 1.25, false, std::nullopt, 250},
        {{-5, 0}, 2.0, false, std::nullopt, std::nullopt},
        {{-5, 10}, 2.0, false, std::nullopt, 20},
        {{300, 200}, 1.5, true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const MinTrack t = min_track_size(c.stored, c.scale, c.suspended);
        EXPECT_EQ(t.width, c.width) << c.stored.width << "x" << c.stored.height;
        EXPECT_EQ(t.height, c.height) << c.stored.width << "x" << c.stored.height;
    }

    bool suspended = false;
    {
        // Works by scope: construction sets the flag and destruction puts back what was there
        // before. The inner object found it set and must leave it set.
        MinSizeSuspension outer(suspended);
        EXPECT_TRUE(suspended);
        {
            MinSizeSuspension inner(suspended);
            EXPECT_TRUE(suspended);
        }
        EXPECT_TRUE(suspended); // the inner end does not lift the outer suspension
    }
    EXPECT_FALSE(suspended);
}

// A window stays when at least 24 x 24 pixels of it lie in its own work area. Otherwise its corner
// is clamped into the given work area: 1920 - 800 = 1120 and 1040 - 600 = 440. A coordinate that
// fits is kept, as y 100 shows. A window larger than the area goes to the top left. Without an own
// work area, even the listed window that overlaps the screen is moved.
TEST(WindowOpEffects, OffscreenRescue) {
    const Rect work{0, 0, 1920, 1040};
    const struct {
        Rect window;
        std::optional<Rect> own_work;
        std::optional<Point> expected;
    } cases[] = {
        {{100, 100, 900, 700}, work, std::nullopt},
        {{1896, 1016, 2696, 1616}, work, std::nullopt},     // 24 x 24 still visible
        {{1897, 1016, 2697, 1616}, work, Point{1120, 440}}, // 23 wide
        {{1896, 1017, 2696, 1617}, work, Point{1120, 440}}, // 23 high
        {{1900, 100, 2700, 700}, work, Point{1120, 100}},
        {{5000, 5000, 5800, 5600}, std::nullopt, Point{1120, 440}}, // on no monitor
        {{-3000, -3000, -2200, -2400}, std::nullopt, Point{0, 0}},
        {{-50, -50, 2050, 1150}, std::nullopt, Point{0, 0}}, // larger than the work area
    };
    for (const auto& c : cases)
        EXPECT_EQ(rescue_position(c.window, c.own_work, work), c.expected)
            << c.window.left << "," << c.window.top;
}

TEST(WindowOpEffects, CenterAndFitInAWorkArea) {
    // Half of the free space: (1920 - 801) / 2 = 559.5 becomes 559. In the next check it is -81 /
    // 2 = -40.5, cut to -40, so x is -1960 and not -1961.
    EXPECT_EQ(centered_in({0, 0, 1920, 1040}, {801, 601}), Point(559, 219));
    // Truncation toward zero, not down, for a window wider than the area.
    EXPECT_EQ(centered_in({-1920, 0, 0, 1080}, {2001, 100}), Point(-1960, 490));
    // A size beyond the area is cut to it before centering: width 2500 becomes 1920, while height
    // 500 leaves (1032 - 500) / 2 = 266 above.
    EXPECT_EQ(fitted_in({1920, 0, 3840, 1032}, {2500, 500}), Rect(1920, 266, 3840, 766));
    EXPECT_EQ(fitted_in({0, 0, 1920, 1040}, {800, 600}), Rect(560, 220, 1360, 820));
}

// The second screen's work area reaches down to 1080, with no strip taken off, which the clamped y
// of 480 in the placement tests relies on.
std::vector<Screen> pair_of_screens() {
    std::vector<Screen> screens{
        make_screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true, "A"),
        make_screen(2, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 1.5, false, "B"),
    };
    layout_screens(screens);
    return screens;
}

// The window's size is made logical with its current scale, and the screen it would overlap most
// supplies the new scale. At x 1800, 120 of 800 units lie on the first screen and 680 on the
// second, so x is 1920 + (1800 - 1920) * 1.5 = 1740. The first member of Placement is a pre-move,
// given when the scales differ. It is the target clamped into that screen's work area, here 1920.
TEST(WindowOpEffects, PlaceByLogicalPointOnTheScreenOverlappedMost) {
    const auto screens = pair_of_screens();
    const Rect small{0, 0, 800, 600};
    const struct {
        const char* name;
        Rect outer;
        double scale;
        Point logical;
        std::optional<Placement> expected;
    } cases[] = {
        {"inside the first", small, 1.0, {100, 100}, Placement{std::nullopt, {100, 100}}},
        {"mostly on the 150 % screen: pre-move there first",
         small,
         1.0,
         {1800, 100},
         Placement{Point{1920, 150}, {1740, 150}}},
        {"already at 150 %",
         {2000, 0, 3200, 900},
         1.5,
         {2000, 100},
         Placement{std::nullopt, {2040, 150}}},
        {"equal overlap: the first screen",
         small,
         1.0,
         {1520, 0},
         Placement{std::nullopt, {1520, 0}}},
        {"on no screen: the nearest",
         small,
         1.0,
         {-5000, -5000},
         Placement{std::nullopt, {-5000, -5000}}},
        {"far right of the 150 % screen",
         small,
         1.0,
         {9000, 100},
         Placement{Point{3040, 150}, {1920 + 10620, 150}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(place_by_logical_point(screens, c.outer, c.scale, c.logical.x, c.logical.y),
                  c.expected)
            << c.name;
    // With no screens there is nothing to choose from, so no placement results.
    EXPECT_EQ(place_by_logical_point({}, small, 1.0, 0, 0), std::nullopt);
}

// The point is an offset from the chosen screen's corner. The last argument says whether it is in
// pixels: 10 on the 150 % screen gives 1920 + 15 = 1935, or 1930 when taken as pixels.
TEST(WindowOpEffects, PlaceOnAScreenByIndexAndUnit) {
    const auto screens = pair_of_screens();
    const Rect small{0, 0, 800, 600};
    EXPECT_EQ(place_on_screen(screens, small, 1.5, 1, 10, 10, false),
              Placement(std::nullopt, {1935, 15}));
    EXPECT_EQ(place_on_screen(screens, small, 1.5, 1, 10, 10, true),
              Placement(std::nullopt, {1930, 10}));
    EXPECT_EQ(place_on_screen(screens, small, 1.0, 0, 10, 10, false),
              Placement(std::nullopt, {10, 10}));
    EXPECT_EQ(place_on_screen(screens, small, 1.0, 1, 0.5, 0.5, false), // 0.75 rounds up
              Placement(Point{1921, 1}, {1921, 1}));
    // The final position may lie off the screen, but the pre-move may not: 3840 - 800 = 3040 and
    // 1080 - 600 = 480.
    EXPECT_EQ(place_on_screen(screens, small, 1.0, 1, 5000, 5000, true), // clamped pre-move
              Placement(Point{3040, 480}, {6920, 5000}));
    // Index 2 is one past the last screen. Indices out of range, negative ones included, give no
    // placement rather than another screen.
    EXPECT_EQ(place_on_screen(screens, small, 1.0, 2, 0, 0, false), std::nullopt);
    EXPECT_EQ(place_on_screen(screens, small, 1.0, 5, 0, 0, false), std::nullopt);
    EXPECT_EQ(place_on_screen(screens, small, 1.0, -1, 0, 0, false), std::nullopt);
}

// Ids come back in the order they were hidden, and the caller's predicate filters out windows gone
// since.
TEST(WindowOpEffects, AppHideListShowsWhatIsStillRegisteredOnce) {
    AppHideList list;
    for (const char* id : {"a", "b", "c"})
        list.hide(id);
    const std::set<std::string> registered{"a", "c"};
    auto is_registered = [&](const std::string& id) { return registered.contains(id); };
    EXPECT_EQ(list.take_for_show(is_registered), (std::vector<std::string>{"a", "c"}));
    // Taking empties the whole list, "b" included, so a later show cannot bring up a new window
    // that reuses that id.
    EXPECT_TRUE(list.ids().empty());
    EXPECT_TRUE(list.take_for_show(is_registered).empty());
}

} // namespace
} // namespace zelkor::windows
