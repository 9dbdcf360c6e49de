#include "windows/window_events_win.h"

#include "windows/screens_win.h"
#include "windows/window_events.h"
#include "windows/window_state.h"
#include "wire/events.h"
#include "wire/pipe_transport.h"

namespace zelkor::windows {
namespace {

WindowsArea& area() {
    return WindowsArea::installed();
}

// Matches the monitor handle, as an integer, against a freshly enumerated list, so the index
// follows the current display set-up.
int screen_index_of(HWND window) {
    const auto screens = enumerate_screens();
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    const auto index = screen_of_monitor(screens, reinterpret_cast<std::uintptr_t>(monitor));
    return index ? static_cast<int>(*index) : -1;
}

// A caller that already knows the focus passes it in; otherwise the foreground window decides.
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
    if (!window || !area().reporting) return;
    const std::string id = id_of_window(window);
    if (id.empty()) return;
    WindowStateFacts facts;
    facts.fullscreen = is_fullscreen(window);
    facts.focused = is_focused(window, focus);
    facts.screen = screen_index_of(window);
    facts.iconic = IsIconic(window) != FALSE;
    facts.zoomed = IsZoomed(window) != FALSE;
    const std::string line = area().last_states.state_line(id, window_state_json(facts));
    if (!line.empty()) wire::send_line(line);
}

void report_window_geometry(HWND window) {
    if (!area().reporting) return;
    if (!area().move_size_hold.geometry_due(window, op_settings().geometry_events)) return;
    const std::string id = id_of_window(window);
    if (!id.empty()) wire::send_line(wire::events::kWingeom + id);
}

void window_move_size_notice(HWND window, UINT message) {
    if (!area().reporting) return;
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
    for (EventStep step : area().move_size_hold.notice(window, kind)) {
        if (step == EventStep::report_state)
            report_window_state(window, FocusHint::from_foreground);
        else
            report_window_geometry(window);
    }
}

void install_window_events(WindowsArea& windows) {
    windows.context.seams.on_started([&windows] { windows.reporting = true; });
    windows.context.seams.on_webview_gone(
        [&windows](const std::string& id) { windows.last_states.purge(id); });
}

} // namespace zelkor::windows
