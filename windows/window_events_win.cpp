#include "windows/window_events_win.h"

#include "windows/screens_win.h"
#include "windows/window_events.h"
#include "windows/window_state.h"
#include "wire/events.h"
#include "wire/pipe_transport.h"

namespace zelkor::windows {
namespace {

LastStates& last_states() {
    static LastStates states;
    return states;
}

MoveSizeHold<HWND>& move_size_hold() {
    static MoveSizeHold<HWND> hold;
    return hold;
}

void (*chained_purge)(const std::string& id) = nullptr;

void purge_window_tables(const std::string& id) {
    last_states().purge(id);
    if (chained_purge) chained_purge(id);
}

int screen_index_of(HWND window) {
    const auto screens = enumerate_screens();
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    const auto index = screen_of_monitor(screens, reinterpret_cast<std::uintptr_t>(monitor));
    return index ? static_cast<int>(*index) : -1;
}

bool is_focused(HWND window, FocusHint focus) {
    switch (focus) {
    case FocusHint::from_foreground:
        return window == GetForegroundWindow();
    case FocusHint::focused:
        return true;
    case FocusHint::not_focused:
        return false;
    }
    return false;
}

} // namespace

void report_window_state(HWND window, FocusHint focus) {
    if (!window) return;
    const std::string id = id_of_window(window);
    if (id.empty()) return;
    WindowStateFacts facts;
    facts.fullscreen = window == main_window() && main_state().fullscreen.active();
    facts.focused = is_focused(window, focus);
    facts.screen = screen_index_of(window);
    facts.iconic = IsIconic(window) != FALSE;
    facts.zoomed = IsZoomed(window) != FALSE;
    const std::string line = last_states().state_line(id, window_state_json(facts));
    if (!line.empty()) wire::send_line(line);
}

void report_window_geometry(HWND window) {
    if (!move_size_hold().geometry_due(window, op_settings().geometry_events)) return;
    const std::string id = id_of_window(window);
    if (!id.empty()) wire::send_line(wire::events::wingeom + id);
}

void window_move_size_notice(HWND window, UINT message) {
    MoveSizeMessage kind;
    switch (message) {
    case WM_MOVE:
        kind = MoveSizeMessage::move;
        break;
    case WM_SIZE:
        kind = MoveSizeMessage::size;
        break;
    case WM_ENTERSIZEMOVE:
        kind = MoveSizeMessage::enter;
        break;
    case WM_EXITSIZEMOVE:
        kind = MoveSizeMessage::exit;
        break;
    default:
        return;
    }
    for (EventStep step : move_size_hold().notice(window, kind)) {
        if (step == EventStep::report_state)
            report_window_state(window, FocusHint::from_foreground);
        else
            report_window_geometry(window);
    }
}

void install_window_events() {
    WindowHooks& hooks = window_hooks();
    hooks.report_state = &report_window_state;
    hooks.report_geometry = &report_window_geometry;
    hooks.move_size_notice = &window_move_size_notice;
    if (hooks.purge_tables != &purge_window_tables) {
        chained_purge = hooks.purge_tables;
        hooks.purge_tables = &purge_window_tables;
    }
}

} // namespace zelkor::windows
