/*
 * Turns an operation text into a typed operation by walking a pattern table in order, and holds
 * the arithmetic for carrying such operations out. parse_window_op takes the first row that both
 * matches the text and serves the target, then reads what follows the pattern as arguments. The
 * later functions work on plain rectangles, scales and style bits, and an empty result tells the
 * caller to leave the window alone. Nothing here calls the window system or keeps state between
 * calls.
 */
#include "windows/window_ops.h"

#include "common/text_scan.h"

#include <algorithm>
#include <cmath>

namespace zelkor::windows {
namespace {

using enum OpKind;
constexpr OpMatch kEq = OpMatch::equals;
constexpr OpMatch kStarts = OpMatch::starts_with;
constexpr OpWindows kAnyId = OpWindows::any_id;
constexpr OpWindows kAny = OpWindows::any_window;
constexpr OpWindows kMainOnly = OpWindows::main_only;

// Row order decides between overlapping patterns. For the main window "fullscreen" toggles,
// "fullscreen 1" sets, and other texts starting with "fullscreen" reach the maximize row, so that
// row must stay last of the three. "hide" matches by equality and so leaves "hidewin" and
// "hideonclose 1" to their own rows. A trailing space belongs to its pattern, which makes the
// remaining text start at the argument.
constexpr OpRow kRows[] = {
    {geom, kEq, {"geom 1", "geom 0"}, kAnyId},
    {hide, kEq, {"hide"}, kAny},
    {hidewin, kEq, {"hidewin"}, kAny},
    {show, kStarts, {"show"}, kAny},
    {center, kEq, {"center"}, kAny},
    {minimize, kEq, {"minimize"}, kAny},
    {restore, kEq, {"restore"}, kAny},
    {zoom, kEq, {"zoom"}, kAny},
    {minsize, kStarts, {"minsize "}, kAny},
    {zoomfactor, kStarts, {"zoomfactor "}, kAny},
    {fullscreen_toggle, kEq, {"fullscreen"}, kMainOnly},
    {fullscreen_set, kStarts, {"fullscreen "}, kMainOnly},
    {fullscreen_maximize, kStarts, {"fullscreen"}, kAny},
    {ontop, kStarts, {"ontop "}, kAny},
    {resizable, kStarts, {"resizable "}, kAny},
    {clickthrough, kStarts, {"clickthrough "}, kMainOnly},
    {level, kStarts, {"level "}, kAny},
    {pos, kStarts, {"pos "}, kAny},
    {spos, kStarts, {"spos "}, kAny},
    {pxsize, kStarts, {"pxsize "}, kAny},
    {fsscreen, kStarts, {"fsscreen "}, kAny},
    {onscreen, kEq, {"onscreen"}, kAny},
    {rescue, kStarts, {"rescue "}, kAny},
    {hideonclose, kStarts, {"hideonclose "}, kMainOnly},
    {presence, kStarts, {"presence "}, kMainOnly},
};

// The pattern of the row that the operation matches, if any.
std::optional<std::string_view> matched_pattern(const OpRow& row, std::string_view op) {
    for (std::string_view p : row.patterns) {
        // Every text starts with the empty string, so without this skip an unused second slot
        // would make a starts_with row match everything.
        if (p.empty()) continue;
        if (row.match == kEq ? op == p : op.starts_with(p)) return p;
    }
    return std::nullopt;
}

// The kind the row takes for the target, or nothing when the row does not serve it.
std::optional<OpKind> served_kind(const OpRow& row, OpTarget target) {
    switch (target) {
    case OpTarget::main_window:
        return row.kind;
    case OpTarget::secondary_window:
        // Refusing here lets the search go on: "fullscreen 1" for a secondary window passes the
        // set row and ends at the maximize row.
        if (row.windows == kMainOnly) return std::nullopt;
        return row.kind;
    case OpTarget::no_window:
        if (row.windows == kAnyId) return row.kind;
        return std::nullopt;
    case OpTarget::app:
        // rescue changes a setting rather than a window, so it is accepted without a main window.
        // Of the rest only hide and show have an app-level form; hidewin, for one, yields nothing.
        if (row.windows == kAnyId || row.kind == rescue) return row.kind;
        if (row.kind == hide) return app_hide;
        if (row.kind == show) return app_show;
        return std::nullopt;
    }
    return std::nullopt;
}

// Reads the row's arguments; nothing when they are malformed.
std::optional<WindowOp> read_arguments(OpKind kind, std::string_view op, std::string_view v) {
    WindowOp w;
    w.kind = kind;
    switch (kind) {
    case geom:
        // The row matches whole texts only, so the last character is known to be 1 or 0.
        w.flag = op.back() == '1';
        break;
    case show:
    case app_show:
        // Compares the whole text because the pattern "show" leaves the space in the argument.
        // Only exactly "show 0" is quiet; "show" and "show 1" are not.
        w.flag = op == "show 0";
        break;
    case minsize:
        if (scan_int_x_int(v, w.size.width, w.size.height) != 2) return std::nullopt;
        break;
    case zoomfactor:
        w.fraction = text_atof(v);
        // The negated comparison refuses NaN along with zero and negative factors; a test for <= 0
        // would let NaN through.
        if (!(w.fraction > 0)) return std::nullopt;
        break;
    case fullscreen_set:
    case ontop:
    case resizable:
    case clickthrough:
    case rescue:
    case hideonclose:
    case presence:
        // Only the exact text "1" means on. Anything else, an empty argument included, means off
        // and is not treated as malformed.
        w.flag = v == "1";
        break;
    case level:
        w.name = v;
        break;
    case pos:
        if (scan_int_int(v, w.point.x, w.point.y) != 2) return std::nullopt;
        break;
    case spos: {
        TextScanner scan(v);
        auto index = scan.integer();
        // Each read runs only if the one before succeeded, so a value in y proves that index and x
        // hold values too. The dereferences below depend on that.
        auto x = index ? scan.decimal() : std::nullopt;
        auto y = x ? scan.decimal() : std::nullopt;
        if (!y) return std::nullopt;
        scan.skip_space();
        auto unit = scan.word(3);
        w.index = *index;
        w.spos_x = *x;
        w.spos_y = *y;
        w.spos_pixels = unit == "px";
        break;
    }
    case pxsize:
        if (scan_int_int(v, w.size.width, w.size.height) != 2) return std::nullopt;
        // Unlike minsize, where zero or less is kept and later means no minimum on that axis, a
        // client size must be positive on both axes.
        if (w.size.width <= 0 || w.size.height <= 0) return std::nullopt;
        break;
    case fsscreen:
        w.index = text_atoi(v);
        break;
    default:
        break;
    }
    return w;
}

} // namespace

std::span<const OpRow> window_op_table() {
    return kRows;
}

OpTarget op_target(std::string_view id, bool has_main_window, bool registered) {
    if (is_main_id(id)) return has_main_window ? OpTarget::main_window : OpTarget::app;
    return registered ? OpTarget::secondary_window : OpTarget::no_window;
}

std::optional<WindowOp> parse_window_op(std::string_view operation, OpTarget target) {
    for (const OpRow& row : kRows) {
        auto pattern = matched_pattern(row, operation);
        if (!pattern) continue;
        auto kind = served_kind(row, target);
        // A matching row that does not serve the target is passed over, whereas malformed
        // arguments in the chosen row end the search with nothing. For "minsize 300x200" the
        // reader gets "300x200".
        if (!kind) continue;
        return read_arguments(*kind, operation, operation.substr(pattern->size()));
    }
    return std::nullopt;
}

LevelAction level_action(std::string_view name) {
    if (name == "floating" || name == "overlay") return LevelAction::topmost;
    if (name == "desktop") return LevelAction::bottom;
    return LevelAction::not_topmost;
}

// A known name comes back as a view of the caller's own characters, so it must be copied to
// outlive them. Unknown names are stored as "normal", in line with level_action treating them as
// not topmost.
std::string_view stored_level(std::string_view name) {
    if (name == "floating" || name == "overlay" || name == "desktop") return name;
    return "normal";
}

// A quiet show neither takes the foreground nor reports state. If minimized it needs
// show_noactivate first, since show_na alone would leave the window minimized. In the other lists
// the report comes last because it reads focus from the foreground window.
std::vector<ShowStep> show_steps(bool minimized, bool quiet) {
    using enum ShowStep;
    if (quiet) {
        if (minimized) return {show_noactivate, show_na};
        return {show_na};
    }
    if (minimized) return {restore, show, set_foreground, report_state};
    return {show, set_foreground, report_state};
}

Point centered_in(const Rect& work, Size outer) {
    // An outer size larger than the work area gives a negative difference and overhangs both
    // sides: work left 100 and width 1000 with an outer width of 1301 gives 100 - 150 = -50.
    return {work.left + (work.width() - outer.width) / 2,
            work.top + (work.height() - outer.height) / 2};
}

Rect fitted_in(const Rect& work, Size outer) {
    // Shrinking before centring keeps the result inside the work area. A 2000x800 window in a
    // 1920x1040 area at the origin becomes 1920x800 at (0, 120).
    const Size fitted{std::min(work.width(), outer.width), std::min(work.height(), outer.height)};
    const Point p = centered_in(work, fitted);
    return {p.x, p.y, p.x + fitted.width, p.y + fitted.height};
}

std::uint32_t fullscreen_style(std::uint32_t saved_style) {
    // The mask clears the bits 0x80c40000 and the OR sets the highest again; all other bits pass
    // through. 0x10cf0000 becomes 0x900b0000.
    return (saved_style & 0x7f3bffffu) | 0x80000000u;
}

std::uint32_t with_style_bits(std::uint32_t style, std::uint32_t bits, bool on) {
    return on ? style | bits : style & ~bits;
}

std::optional<Size> outer_keeping_client(Size new_outer, Size old_client, Size new_client) {
    if (old_client == new_client) return std::nullopt;
    // The frame keeps its thickness, so the outer size changes by what the client gained or lost.
    // If an 800x600 window's client grew from 784x561 to 800x600, the outer size must become
    // 784x561.
    return Size{new_outer.width + old_client.width - new_client.width,
                new_outer.height + old_client.height - new_client.height};
}

MinTrack min_track_size(Size stored_minimum, double window_scale, bool suspended) {
    MinTrack track;
    if (suspended || (stored_minimum.width <= 0 && stored_minimum.height <= 0)) return track;
    // The axes are independent: a stored 400x0 limits the width and leaves the height to the
    // system.
    if (stored_minimum.width > 0) track.width = to_pixels(stored_minimum.width, window_scale);
    if (stored_minimum.height > 0) track.height = to_pixels(stored_minimum.height, window_scale);
    return track;
}

std::optional<Point> rescue_position(const Rect& window, const std::optional<Rect>& own_work,
                                     const Rect& nearest_work) {
    if (own_work) {
        // The overlap is negative when the rectangles are apart, which fails the test below just
        // as a thin overlap does. Both axes must pass for the window to stay.
        const int visible_width =
            std::min(window.right, own_work->right) - std::max(window.left, own_work->left);
        const int visible_height =
            std::min(window.bottom, own_work->bottom) - std::max(window.top, own_work->top);
        if (visible_width > 23 && visible_height > 23) return std::nullopt;
    }
    const Rect& w = nearest_work;
    // The far edge is clamped first and the near edge last, so the top-left stays reachable when
    // the window is too large. In a work area from 0 to 1920, a window 800 wide at 1900 moves to
    // 1120; one 2500 wide moves to 0.
    return Point{std::max(w.left, std::min(window.left, w.right - window.width())),
                 std::max(w.top, std::min(window.top, w.bottom - window.height()))};
}

namespace {

Placement with_pre_move(const Screen& screen, const Rect& outer, double window_scale,
                        Point target) {
    Placement p{std::nullopt, target};
    if (std::abs(window_scale - screen.scale) >= 0.01) {
        const Rect& s = screen.pixels;
        // The pre-move is clamped so that a window that fits lies wholly on the target screen,
        // while the final target stays unclamped. On a screen from 1920 to 3840, a window 800 wide
        // aimed at 3500 first goes to 3040.
        p.pre_move = Point{std::max(s.left, std::min(target.x, s.right - outer.width())),
                           std::max(s.top, std::min(target.y, s.bottom - outer.height()))};
    }
    return p;
}

} // namespace

std::optional<Placement> place_by_logical_point(std::span<const Screen> screens, const Rect& outer,
                                                double window_scale, int x, int y) {
    const double s = window_scale > 0 ? window_scale : 1.0;
    // The outer size is in physical pixels and the screens are compared in logical ones: 1200
    // pixels at scale 1.5 cover 800.
    const double right = x + outer.width() / s;
    const double bottom = y + outer.height() / s;

    std::optional<std::size_t> best;
    double best_area = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& screen = screens[i];
        const double overlap_width =
            std::min<double>(screen.x + screen.width, right) - std::max(x, screen.x);
        const double overlap_height =
            std::min<double>(screen.y + screen.height, bottom) - std::max(y, screen.y);
        if (overlap_width <= 0 || overlap_height <= 0) continue;
        const double area = overlap_width * overlap_height;
        // The strict comparison gives equal overlaps to the earlier screen in the list.
        if (!best || area > best_area) {
            best = i;
            best_area = area;
        }
    }
    // A footprint that overlaps no screen falls back to the one nearest its top-left.
    if (!best) best = nearest_screen(screens, x, y);
    if (!best) return std::nullopt;
    const Screen& screen = screens[*best];
    return with_pre_move(screen, outer, window_scale, logical_to_pixel(screen, x, y));
}

std::optional<Placement> place_on_screen(std::span<const Screen> screens, const Rect& outer,
                                         double window_scale, int index, double x, double y,
                                         bool pixels) {
    if (index < 0 || static_cast<std::size_t>(index) >= screens.size()) return std::nullopt;
    const Screen& screen = screens[static_cast<std::size_t>(index)];
    // With the screen's left edge at 1920 and scale 1.5, x = 100 lands at 2070 as a logical value
    // and at 2020 as pixels.
    const double factor = pixels ? 1.0 : screen.scale;
    const Point target{round_to_int(screen.pixels.left + x * factor),
                       round_to_int(screen.pixels.top + y * factor)};
    return with_pre_move(screen, outer, window_scale, target);
}

} // namespace zelkor::windows
