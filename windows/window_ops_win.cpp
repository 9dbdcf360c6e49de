#include "windows/window_ops_win.h"

#include "windows/desktop.h"
#include "webview/api.h"
#include "windows/screens_win.h"
#include "windows/window_ops.h"
#include "windows/winopen_fields.h"
#include "windows/window_events_win.h"
#include "windows/window_procs.h"
#include "windows/window_state.h"
#include "common/utf8.h"

namespace zelkor::windows {
namespace {

Size size_of(const RECT& r) {
    return {r.right - r.left, r.bottom - r.top};
}

Rect window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return rect_of(r);
}

Rect monitor_rect(HWND window, bool work) {
    MONITORINFO info{};
    // GetMonitorInfoW requires cbSize to be filled in beforehand. The nearest-monitor flag yields
    // a monitor even for a window that lies off every screen.
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return rect_of(work ? info.rcWork : info.rcMonitor);
}

Size outer_size(HWND window) {
    const Rect r = window_rect(window);
    return {r.width(), r.height()};
}

// The zero sizes are ignored because of SWP_NOSIZE. Passing 0 as extra_flags drops SWP_NOACTIVATE
// and so lets the move activate the window.
void move_to(HWND window, Point p, UINT extra_flags = SWP_NOACTIVATE) {
    SetWindowPos(window, nullptr, p.x, p.y, 0, 0, extra_flags | SWP_NOZORDER | SWP_NOSIZE);
}

void place(HWND window, const Placement& placement) {
    // The pre-move must come first: entering a screen of another scale can resize and shift the
    // window, and the second move then settles the top-left.
    if (placement.pre_move) move_to(window, *placement.pre_move);
    move_to(window, placement.target);
}

void set_topmost(HWND window, HWND after) {
    SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void toggle_maximize(HWND window) {
    ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_SHOWMAXIMIZED);
}

void show_window(HWND window, Record& record, bool quiet) {
    if (record.main) record.main->deferred_show_pending = false;
    for (ShowStep step : show_steps(IsIconic(window) != FALSE, quiet)) {
        switch (step) {
        case ShowStep::show:
            ShowWindow(window, SW_SHOW);
            break;
        case ShowStep::show_na:
            ShowWindow(window, SW_SHOWNA);
            break;
        case ShowStep::show_noactivate:
            ShowWindow(window, SW_SHOWNOACTIVATE);
            break;
        case ShowStep::restore:
            ShowWindow(window, SW_RESTORE);
            break;
        case ShowStep::set_foreground:
            SetForegroundWindow(window);
            break;
        case ShowStep::report_state:
            report_window_state(window, FocusHint::from_foreground);
            break;
        }
    }
}

// Fullscreen, click-through, presence and hide-on-close are main-only
// operations (the op table's rows): only the main window's record keeps them.
void set_fullscreen(HWND window, MainParts& main, bool on) {
    auto& fullscreen = main.fullscreen;
    if (on) {
        const auto style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_STYLE));
        const auto ex_style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_EXSTYLE));
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(window, &placement);
        if (!fullscreen.enter(style, ex_style, placement)) return;
        const Rect monitor = monitor_rect(window, false);
        SetWindowLongPtrW(window, GWL_STYLE, fullscreen_style(style));
        SetWindowPos(window, HWND_TOP, monitor.left, monitor.top, monitor.width(), monitor.height(),
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    } else {
        const auto saved = fullscreen.leave();
        if (!saved) return;
        SetWindowLongPtrW(window, GWL_STYLE, saved->style);
        SetWindowLongPtrW(window, GWL_EXSTYLE, saved->ex_style);
        SetWindowPlacement(window, &saved->placement);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
    report_window_state(window, FocusHint::from_foreground);
}

void move_to_screen(HWND window, int index) {
    const auto screens = enumerate_screens();
    if (index < 0 || static_cast<std::size_t>(index) >= screens.size()) return;
    // Uses the outer size of the moment, so callers first take the window out of fullscreen or
    // maximized state; otherwise that large size would be carried over as its normal one.
    const Rect fitted =
        fitted_in(screens[static_cast<std::size_t>(index)].work, outer_size(window));
    SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.width(), fitted.height(),
                 SWP_NOACTIVATE | SWP_NOZORDER);
}

void fullscreen_on_screen(HWND window, Record& record, int index) {
    if (record.main) {
        set_fullscreen(window, *record.main, false);
        move_to_screen(window, index);
        set_fullscreen(window, *record.main, true);
        return;
    }
    if (IsZoomed(window)) ShowWindow(window, SW_RESTORE);
    move_to_screen(window, index);
    ShowWindow(window, SW_SHOWMAXIMIZED);
}

void apply_level(HWND window, Record& record, std::string_view name) {
    if (record.main) record.main->level = std::string(stored_level(name));
    switch (level_action(name)) {
    case LevelAction::topmost:
        set_topmost(window, HWND_TOPMOST);
        break;
    case LevelAction::bottom:
        set_topmost(window, HWND_NOTOPMOST);
        set_topmost(window, HWND_BOTTOM);
        break;
    case LevelAction::not_topmost:
        set_topmost(window, HWND_NOTOPMOST);
        break;
    }
}

void set_click_through(HWND window, MainParts& main, bool on) {
    const auto ex = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    if (on) {
        SetWindowLongPtrW(window, GWL_EXSTYLE, ex | WS_EX_LAYERED | WS_EX_TRANSPARENT);
        SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    } else {
        SetWindowLongPtrW(window, GWL_EXSTYLE, ex & ~static_cast<std::uint32_t>(WS_EX_TRANSPARENT));
    }
    main.click_through = on;
}

void set_presence(HWND window, MainParts& main, bool on) {
    const bool visible = IsWindowVisible(window) != FALSE;
    if (visible) ShowWindow(window, SW_HIDE);
    const HWND owner = on ? nullptr : zelkor::windows::taskbar_owner_window();
    SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    if (visible) ShowWindow(window, SW_SHOWNA);
    main.presence_off = !on;
}

void set_pixel_client(HWND window, Size client) {
    // Lasts until the function returns and so covers the SetWindowPos below. While the flag is set
    // min_track_size reports no minimum, and a size under the stored minimum can be applied.
    MinSizeSuspension suspended(op_settings().min_size_suspended);
    RECT c{}, w{};
    GetClientRect(window, &c);
    GetWindowRect(window, &w);
    const Size outer = outer_size_for(size_of(w), size_of(c), client);
    SetWindowPos(window, nullptr, 0, 0, outer.width, outer.height, SWP_NOZORDER | SWP_NOMOVE);
}

void app_hide() {
    // The main window stays: "app hide" is the other windows'.
    for (const auto& [id, record] : registry()) {
        if (record.main || !IsWindowVisible(record.window)) continue;
        op_settings().app_hidden.hide(id);
        ShowWindow(record.window, SW_HIDE);
    }
}

void app_show(bool quiet) {
    // Windows closed in the meantime are dropped here, which is why find below can be
    // dereferenced. Taking the ids also empties the list, so a second show has nothing to do.
    const auto ids = op_settings().app_hidden.take_for_show(
        [](const std::string& id) { return registry().contains(id); });
    HWND last = nullptr;
    for (const std::string& id : ids) {
        last = registry().find(id)->window;
        ShowWindow(last, quiet ? SW_SHOWNA : SW_SHOW);
    }
    // Only the last window shown takes the foreground, after all are visible. With an empty list
    // there is none.
    if (!quiet && last) SetForegroundWindow(last);
}

void apply_to_window(Record& record, const WindowOp& op) {
    const HWND window = record.window;
    switch (op.kind) {
    case OpKind::geom:
        op_settings().geometry_events = op.flag;
        break;
    case OpKind::hide:
    case OpKind::hidewin:
        ShowWindow(window, SW_HIDE);
        report_window_state(window, FocusHint::not_focused);
        break;
    case OpKind::show:
        show_window(window, record, op.flag);
        break;
    case OpKind::center:
        // Centring brings the window forward, unlike the other moves.
        move_to(window, centered_in(monitor_rect(window, true), outer_size(window)), 0);
        break;
    case OpKind::minimize:
        ShowWindow(window, record.main && record.main->presence_off ? SW_HIDE : SW_MINIMIZE);
        break;
    case OpKind::restore:
        ShowWindow(window, SW_RESTORE);
        break;
    case OpKind::zoom:
    case OpKind::fullscreen_maximize:
        toggle_maximize(window);
        break;
    case OpKind::minsize:
        record.min_width = op.size.width;
        record.min_height = op.size.height;
        break;
    case OpKind::zoomfactor:
        if (auto* controller = record.extra.controller.get())
            controller->put_ZoomFactor(op.fraction);
        break;
    case OpKind::fullscreen_toggle:
        if (record.main) set_fullscreen(window, *record.main, !record.main->fullscreen.active());
        break;
    case OpKind::fullscreen_set:
        if (record.main) set_fullscreen(window, *record.main, op.flag);
        break;
    case OpKind::ontop:
        set_topmost(window, op.flag ? HWND_TOPMOST : HWND_NOTOPMOST);
        break;
    case OpKind::resizable:
        change_style_bits(window, kResizableBits, op.flag);
        break;
    case OpKind::clickthrough:
        if (record.main) set_click_through(window, *record.main, op.flag);
        break;
    case OpKind::level:
        apply_level(window, record, op.name);
        break;
    case OpKind::pos: {
        const auto screens = enumerate_screens();
        if (auto placement = place_by_logical_point(screens, window_rect(window),
                                                    window_scale(window), op.point.x, op.point.y))
            place(window, *placement);
        break;
    }
    case OpKind::spos: {
        const auto screens = enumerate_screens();
        if (auto placement = place_on_screen(screens, window_rect(window), window_scale(window),
                                             op.index, op.spos_x, op.spos_y, op.spos_pixels))
            place(window, *placement);
        break;
    }
    case OpKind::pxsize:
        set_pixel_client(window, op.size);
        break;
    case OpKind::fsscreen:
        fullscreen_on_screen(window, record, op.index);
        break;
    case OpKind::onscreen:
        rescue_window(window);
        break;
    case OpKind::rescue:
        op_settings().offscreen_rescue = op.flag;
        break;
    case OpKind::hideonclose:
        if (record.main) record.main->hide_on_close = op.flag;
        break;
    case OpKind::presence:
        if (record.main) set_presence(window, *record.main, op.flag);
        break;
    case OpKind::app_hide:
    case OpKind::app_show:
        break;
    }
}

} // namespace

void apply_window_op(std::string_view id, std::string_view operation) {
    Record* record = registry().find(id);
    const OpTarget target =
        op_target(id, main_window() != nullptr, !is_main_id(id) && record != nullptr);
    const auto op = parse_window_op(operation, target);
    if (!op) return;
    switch (op->kind) {
    case OpKind::geom:
        op_settings().geometry_events = op->flag;
        return;
    case OpKind::rescue:
        op_settings().offscreen_rescue = op->flag;
        return;
    case OpKind::app_hide:
        app_hide();
        return;
    case OpKind::app_show:
        app_show(op->flag);
        return;
    default:
        break;
    }
    if (record && record->window) apply_to_window(*record, *op);
}

void set_window_title(std::string_view id, std::string_view text) {
    if (HWND window = window_of_id(id)) SetWindowTextW(window, to_utf16(text).c_str());
}

void size_window(std::string_view id, int width, int height) {
    HWND window = window_of_id(id);
    if (!window) return;
    // The size given is logical and is scaled with the window's present scale before it is applied
    // to the client area.
    set_pixel_client(window, to_pixels(Size{width, height}, window_scale(window)));
}

void set_client_size(HWND window, Size wanted) {
    RECT c{}, w{};
    // Unlike set_pixel_client, this stops when either rectangle cannot be read, leaves the stored
    // minimum in force and does not activate the window.
    if (!GetClientRect(window, &c) || !GetWindowRect(window, &w)) return;
    if (auto outer = outer_for_client(size_of(w), size_of(c), wanted))
        SetWindowPos(window, nullptr, 0, 0, outer->width, outer->height,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

void change_style_bits(HWND window, std::uint32_t bits, bool on) {
    RECT old_client{};
    // The client area must be measured before the style changes; it is the size to be kept.
    GetClientRect(window, &old_client);
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtrW(window, GWL_STYLE));
    SetWindowLongPtrW(window, GWL_STYLE, with_style_bits(style, bits, on));
    // This call makes the new frame take effect, so the client size read after it is the real one.
    // Measuring earlier would still show the old frame.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    RECT new_client{}, outer{};
    GetClientRect(window, &new_client);
    GetWindowRect(window, &outer);
    // Adding or removing a thick frame can change the client area while the outer size stays put.
    // The second resize undoes that, and is skipped when the client did not change.
    if (auto keep = outer_keeping_client(size_of(outer), size_of(old_client), size_of(new_client)))
        SetWindowPos(window, nullptr, 0, 0, keep->width, keep->height,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE);
}

void rescue_window(HWND window) {
    RECT r{};
    // A maximized or minimized window is left alone, since its present rectangle is not its normal
    // position.
    if (!window || IsZoomed(window) || IsIconic(window) || !GetWindowRect(window, &r)) return;
    std::optional<Rect> own_work;
    // MONITOR_DEFAULTTONULL yields no monitor when the window touches none. own_work then stays
    // empty and rescue_position always returns a new place.
    if (HMONITOR own = MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(own, &info)) own_work = rect_of(info.rcWork);
    }
    MONITORINFO nearest{};
    nearest.cbSize = sizeof nearest;
    // Differs from the monitor above only when the window touches none; otherwise both calls pick
    // the one it overlaps most.
    GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &nearest);
    if (auto target = rescue_position(rect_of(r), own_work, rect_of(nearest.rcWork)))
        move_to(window, *target);
}

} // namespace zelkor::windows
