// WINOP: the operation table (matching order, match kind and window rule as
// data), the parsing of an operation text into a typed operation, and the
// plain arithmetic behind the operations (centering, moving to a screen,
// fullscreen save area, style bits that keep the client size, minimum track
// size, offscreen rescue, placing by logical point or on a screen). The reader
// thread parses; the UI thread computes and applies.
#pragma once

#include "windows/screens.h"
#include "windows/window_geometry.h"
#include "windows/window_registry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::windows {

enum class OpKind : std::uint8_t {
    geom,
    hide,
    hidewin,
    show,
    center,
    minimize,
    restore,
    zoom,
    minsize,
    zoomfactor,
    fullscreen_toggle,
    fullscreen_set,
    fullscreen_maximize, // every other fullscreen form: toggles maximize
    ontop,
    resizable,
    clickthrough,
    level,
    pos,
    spos,
    pxsize,
    fsscreen,
    onscreen,
    rescue,
    hideonclose,
    presence,
    app_hide, // no-main-window mode, main id: the app-level forms
    app_show,
};

enum class OpMatch : std::uint8_t { equals, starts_with };

// Which windows a row serves.
enum class OpWindows : std::uint8_t {
    any_id,     // also ids that name no window
    any_window, // the main window or a registered one
    main_only,  // a secondary window falls through to the next rows
};

struct OpRow {
    OpKind kind;
    OpMatch match;
    std::string_view patterns[2]; // a second empty pattern is unused
    OpWindows windows;
};

// The rows in matching order (the app-level forms are not rows).
std::span<const OpRow> window_op_table();

// What the operation is aimed at.
enum class OpTarget : std::uint8_t {
    main_window,
    secondary_window,
    no_window, // an id that names no window
    app,       // the main id in no-main-window mode
};

// The target an id makes: main ids are the main window, or the app in
// no-main-window mode; other ids a registered window or no window.
OpTarget op_target(std::string_view id, bool has_main_window, bool registered);

struct WindowOp {
    OpKind kind{};
    bool flag = false;   // geom, fullscreen_set, ontop, resizable, clickthrough, rescue,
                         // hideonclose, presence; show and app_show: quiet ("show 0")
    Size size;           // minsize, pxsize (logical or physical pixels)
    Point point;         // pos
    double fraction = 0; // zoomfactor
    int index = 0;       // spos, fsscreen
    double spos_x = 0;   // spos
    double spos_y = 0;
    bool spos_pixels = false; // spos unit "px"
    std::string name;         // level
};

// The first row that matches wins; nothing when no row matches, the row does
// not serve the target, or the row's numbers are malformed (the operation then
// does nothing).
std::optional<WindowOp> parse_window_op(std::string_view operation, OpTarget target);

// Levels: what a level name does and what the main window stores.
enum class LevelAction : std::uint8_t { topmost, bottom, not_topmost };
LevelAction level_action(std::string_view name);
std::string_view stored_level(std::string_view name);

// Showing: the steps for a window that is or is not minimized.
enum class ShowStep : std::uint8_t {
    show,
    show_na,
    show_noactivate,
    restore,
    set_foreground,
    report_state, // WINSTATE with focus from the foreground window
};
std::vector<ShowStep> show_steps(bool minimized, bool quiet);

// The outer rectangle centred in a work area (truncating division), keeping its size.
Point centered_in(const Rect& work, Size outer);

// Moving to a screen for fsscreen: no larger than the work area, centred in it.
Rect fitted_in(const Rect& work, Size outer);

// The main window's style in fullscreen (what to save and restore is the
// registry's FullscreenTracker).
std::uint32_t fullscreen_style(std::uint32_t saved_style);

// Style bits on or off.
std::uint32_t with_style_bits(std::uint32_t style, std::uint32_t bits, bool on);
inline constexpr std::uint32_t kResizableBits = 0x00040000 | 0x00010000; // thick frame, maximize

// After a style change: the outer size that restores the old client size,
// nothing when the client size did not change.
std::optional<Size> outer_keeping_client(Size new_outer, Size old_client, Size new_client);

// WM_GETMINMAXINFO: the minimum track size in pixels for a stored minimum in
// logical pixels. Members stay empty where the system's value stands.
struct MinTrack {
    std::optional<int> width;
    std::optional<int> height;
};
MinTrack min_track_size(Size stored_minimum, double window_scale, bool suspended);

// Set for the duration of a programmatic sizing call, so the minimum size does
// not fight it; restores the previous value on every exit path.
class MinSizeSuspension {
  public:
    explicit MinSizeSuspension(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~MinSizeSuspension() { flag_ = previous_; }
    MinSizeSuspension(const MinSizeSuspension&) = delete;
    MinSizeSuspension& operator=(const MinSizeSuspension&) = delete;

  private:
    bool& flag_;
    bool previous_;
};

// Offscreen rescue of a normal (not minimized, not maximized) window: nothing
// when more than 23 by 23 pixels of it lie in the work area of the monitor it is
// on; otherwise the top-left that moves it into the nearest monitor's work area.
std::optional<Point> rescue_position(const Rect& window, const std::optional<Rect>& own_work,
                                     const Rect& nearest_work);

// Placing a window: an optional pre-move (when its scale differs from the target
// screen's, so the system applies the new DPI first) and the final top-left.
struct Placement {
    std::optional<Point> pre_move;
    Point target;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// pos: by a logical top-left, on the screen the footprint overlaps most.
std::optional<Placement> place_by_logical_point(std::span<const Screen> screens, const Rect& outer,
                                                double window_scale, int x, int y);

// spos: on screen `index`, x and y in logical (scale of that screen) or
// physical pixels from its top-left. Nothing for an index outside the list.
std::optional<Placement> place_on_screen(std::span<const Screen> screens, const Rect& outer,
                                         double window_scale, int index, double x, double y,
                                         bool pixels);

// The app-level hide list of no-main-window mode.
class AppHideList {
  public:
    // Remembers the visible windows it hides, in the order given (id order).
    void hide(std::string id) { ids_.push_back(std::move(id)); }
    // The ids to show, still registered, in order; the list empties.
    template <class IsRegistered>
    std::vector<std::string> take_for_show(IsRegistered is_registered) {
        std::vector<std::string> shown;
        for (auto& id : ids_)
            if (is_registered(id)) shown.push_back(std::move(id));
        ids_.clear();
        return shown;
    }
    const std::vector<std::string>& ids() const { return ids_; }

  private:
    std::vector<std::string> ids_;
};

} // namespace zelkor::windows
