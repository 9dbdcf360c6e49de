// CHROME's fields and the steps they lead to, RESIZEWIN's edge names and the
// page-background debug text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/chrome/chrome_plan.h"
#include "windows/winopen_fields.h"

namespace {

using namespace zelkor::chrome;
using zelkor::windows::kWsCaption;
using zelkor::windows::kWsMaximizeBox;
using zelkor::windows::kWsMinimizeBox;
using zelkor::windows::kWsSysMenu;

// Fields go by position: 0 frame, 1 window controls, 2 transparency, 3 backdrop, 4 square corners,
// 6 menu. The text at index 5 reaches none of the members checked here, nor does the one after
// index 6.
TEST(ChromeFields, EmptyFieldsStayUnchangedAndFieldFiveIsSkipped) {
    const std::vector<std::string> all = {"0", "close", "1", "hud", "1", "ignored", "0", "extra"};
    const ChromeRequest full = read_chrome(all);
    EXPECT_EQ(full.frame, "0");
    EXPECT_EQ(full.window_controls, "close");
    EXPECT_EQ(full.transparent, "1");
    EXPECT_EQ(full.backdrop, "hud");
    EXPECT_EQ(full.square_corners, "1");
    EXPECT_EQ(full.menu, "0");

    // Only six fields, so the menu's is missing rather than empty; both cases must leave the
    // member unset. The one non-empty text sits at the skipped index 5.
    const std::vector<std::string> sparse = {"", "", "", "", "", "x"};
    const ChromeRequest none = read_chrome(sparse);
    EXPECT_FALSE(none.frame || none.window_controls || none.transparent || none.backdrop ||
                 none.square_corners || none.menu);
    // Raw fields: an escape stays as it came.
    const std::vector<std::string> raw = {"\\t"};
    EXPECT_EQ(read_chrome(raw).frame, "\\t");
}

// Asking for minimize or maximize also turns the system menu on, because Windows shows those
// buttons only beside it. Comma and space both separate names, matching is case-sensitive, and
// text without a known name leaves all three off.
TEST(ChromeFields, WindowControlsNameTheButtons) {
    const struct {
        const char* text;
        ControlButtons buttons; // system menu, minimize, maximize
    } cases[] = {
        {"all", {true, true, true}},
        {"none", {false, false, false}},
        {"close", {true, false, false}},
        {"minimize", {true, true, false}},
        {"maximize", {true, false, true}},
        {"close,minimize,maximize", {true, true, true}},
        {"minimize maximize", {true, true, true}},
        {"whatever", {false, false, false}},
        {"All", {false, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_controls(c.text), c.buttons) << c.text;
}

TEST(ChromeFields, BackdropNamesAndEdgeNames) {
    const struct {
        const char* name;
        int type;
    } backdrops[] = {{"none", 1}, {"hud", 3}, {"popover", 3}, {"menu", 3}, {"mica", 2}, {"", 2}};
    for (const auto& b : backdrops)
        EXPECT_EQ(backdrop_type(b.name), b.type) << b.name;

    // The codes are Windows' hit-test values, from HTLEFT at 10 to HTBOTTOMRIGHT at 17. Only an
    // exact lowercase name matches, so "W" and "nw " with its trailing space fall back to 17, like
    // the empty name.
    const struct {
        const char* edge;
        int code;
    } edges[] = {{"w", 10},  {"e", 11},  {"n", 12}, {"nw", 13}, {"ne", 14}, {"s", 15},
                 {"sw", 16}, {"se", 17}, {"x", 17}, {"", 17},   {"W", 17},  {"nw ", 17}};
    for (const auto& e : edges)
        EXPECT_EQ(edge_hit_test(e.edge), e.code) << "'" << e.edge << "'";
}

const ChromeStep kMenuAgain{StepKind::menu_bar_changed};

// Steps come out as frame, menu flag, buttons, corners, transparency, backdrop, whatever the field
// numbers: the menu is field 6 but its flag step comes second. The menu re-attach comes last and
// once, however many fields call for it; buttons and backdrop alone do not.
TEST(ChromeSteps, FollowTheFieldsInOrder) {
    using enum StepKind;
    const struct {
        const char* what;
        std::vector<std::string> fields;
        // Only the main window gets the frameless and square flag steps. For a secondary one, "1"
        // in the frame field gives just the caption style and the menu re-attach.
        bool main;
        std::vector<ChromeStep> steps;
    } cases[] = {
        {"nothing given", {}, true, {}},
        {"frame off, main",
         {"0"},
         true,
         {flag_step(frameless_flag, true), style_step(kWsCaption, false), kMenuAgain}},
        {"frame back, secondary", {"1"}, false, {style_step(kWsCaption, true), kMenuAgain}},
        {"any other frame text gives the caption back",
         {"no"},
         true,
         {flag_step(frameless_flag, false), style_step(kWsCaption, true), kMenuAgain}},
        {"only the menu off",
         {"", "", "", "", "", "", "0"},
         false,
         {flag_step(menu_bar_flag, false), kMenuAgain}},
        {"menu on",
         {"", "", "", "", "", "", "1"},
         true,
         {flag_step(menu_bar_flag, true), kMenuAgain}},
        {"close only: no menu re-attach",
         {"", "close"},
         true,
         {style_step(kWsSysMenu, true), style_step(kWsMinimizeBox, false),
          style_step(kWsMaximizeBox, false)}},
        {"square corners on the main window",
         {"", "", "", "", "1"},
         true,
         {style_step(kWsCaption, false), value_step(corner_preference, 1),
          flag_step(square_flag, true), flag_step(frameless_flag, true), kMenuAgain}},
        {"square corners on a secondary window",
         {"", "", "", "", "1"},
         false,
         {style_step(kWsCaption, false), value_step(corner_preference, 1), kMenuAgain}},
        {"default corners keep the caption",
         {"", "", "", "", "0"},
         true,
         {value_step(corner_preference, 0), flag_step(square_flag, false), kMenuAgain}},
        {"transparent", {"", "", "1"}, false, {flag_step(transparent, true), kMenuAgain}},
        {"opaque", {"", "", "0"}, true, {flag_step(transparent, false), kMenuAgain}},
        {"backdrop alone: no menu re-attach",
         {"", "", "", "none"},
         true,
         {value_step(backdrop, 1)}},
        {"everything, in step order",
         {"0", "none", "1", "popover", "1", "-", "1"},
         true,
         {flag_step(frameless_flag, true), style_step(kWsCaption, false),
          flag_step(menu_bar_flag, true), style_step(kWsSysMenu, false),
          style_step(kWsMinimizeBox, false), style_step(kWsMaximizeBox, false),
          style_step(kWsCaption, false), value_step(corner_preference, 1),
          flag_step(square_flag, true), flag_step(frameless_flag, true),
          flag_step(transparent, true), value_step(backdrop, 3), kMenuAgain}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto steps = chrome_steps(read_chrome(c.fields), c.main);
        // The loop below indexes the expected list by the actual size, so a longer result must
        // stop the test here instead of reading past the end.
        ASSERT_EQ(steps.size(), c.steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            // Comparing the kind first shows whether a failure is a wrong step or the right step
            // with wrong contents.
            EXPECT_EQ(steps[i].kind, c.steps[i].kind);
            EXPECT_EQ(steps[i], c.steps[i]);
        }
    }
}

TEST(ChromeDebug, BackgroundLineShowsTheFieldTheControllerAndTheResult) {
    EXPECT_EQ(background_debug_text("main", "1", true, 0),
              "chrome 'main' transparent=1 ctrl=1 setbg=0");
    // The result is printed as a signed 32-bit decimal: 0x80004002 is 2147500034, and less
    // 4294967296 that gives -2147467262.
    EXPECT_EQ(background_debug_text("side", "0", true, static_cast<std::int32_t>(0x80004002)),
              "chrome 'side' transparent=0 ctrl=1 setbg=-2147467262");
    // Without a result the line still carries a number, -2147467259, which is 0x80004005 read the
    // same way. The transparency text is printed as given, even when it is neither 0 nor 1.
    EXPECT_EQ(background_debug_text("late", "yes", false, std::nullopt),
              "chrome 'late' transparent=yes ctrl=0 setbg=-2147467259");
}

} // namespace
