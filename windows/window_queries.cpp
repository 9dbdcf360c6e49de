#include "windows/window_queries.h"

#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "windows/screens_win.h"
#include "windows/window_query_text.h"
#include "wire/query_keys.h"

namespace zelkor::windows {
namespace {

using wire::QueryKind;

std::uintptr_t monitor_id(HMONITOR monitor) {
    return reinterpret_cast<std::uintptr_t>(monitor);
}

std::string windows_answer(const Registry& registry) {
    std::vector<std::string> ids;
    // The main window's id comes first: the registry walks it first.
    for (const auto& [id, record] : registry)
        ids.push_back(id);
    return windows_json(false, ids);
}

std::string window_state_answer(std::string_view id) {
    const HWND window = window_of_id(id);
    if (!window) return "null";
    const auto screens = enumerate_screens();
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) log_win32_failure(GetLastError(), "GetMonitorInfoW");
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const Record* record = record_of(window);

    WindowFacts f;
    f.outer = rect_of(outer);
    f.client = {client.right - client.left, client.bottom - client.top};
    f.scale = window_scale(window);
    f.monitor = rect_of(info.rcMonitor);
    f.monitor_scale = monitor_scale(monitor);
    f.screens = screens;
    f.screen_index = exact_screen(screens, monitor_id(monitor));
    f.minimized = IsIconic(window);
    f.visible = IsWindowVisible(window);
    f.focused = window == GetForegroundWindow();
    f.always_on_top = ex_style & WS_EX_TOPMOST;
    f.resizable = style & WS_THICKFRAME;
    f.system_menu = style & WS_SYSMENU;
    f.minimize_box = style & WS_MINIMIZEBOX;
    f.maximize_box = style & WS_MAXIMIZEBOX;
    if (record && record->main) {
        const MainParts& main = *record->main;
        f.fullscreen = main.fullscreen.active();
        f.click_through = main.click_through;
        f.level = main.level;
        f.frame = !record->frameless && !main.square_corners;
        f.square_corners = main.square_corners;
    } else {
        f.frame = (style & WS_CAPTION) == WS_CAPTION;
    }
    return window_facts_json(f);
}

std::string mouse_answer(std::string_view id) {
    HWND window = window_of_id(id);
    if (!window) window = owner_window();
    POINT cursor{};
    if (!GetCursorPos(&cursor)) {
        log_win32_failure(GetLastError(), "GetCursorPos");
        return "null";
    }
    POINT client = cursor;
    ScreenToClient(window, &client);
    RECT area{};
    GetClientRect(window, &area);
    const auto screens = enumerate_screens();
    MouseFacts f;
    f.cursor = {cursor.x, cursor.y};
    f.client = {client.x, client.y};
    f.client_size = {area.right - area.left, area.bottom - area.top};
    f.window_scale = window_scale(window);
    f.screens = screens;
    f.screen_index =
        screen_of_monitor(screens, monitor_id(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST)));
    return mouse_json(f);
}

std::string fgscreen_answer() {
    HMONITOR monitor = nullptr;
    if (const HWND front = GetForegroundWindow()) {
        monitor = MonitorFromWindow(front, MONITOR_DEFAULTTONEAREST);
    } else {
        POINT cursor{};
        GetCursorPos(&cursor);
        monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    }
    const auto screens = enumerate_screens();
    return fgscreen_text(screen_of_monitor(screens, monitor_id(monitor)));
}

} // namespace

void answer_window_queries(WindowsArea& windows) {
    wire::set_query_answer(QueryKind::windows, [&windows](std::string_view) {
        return windows_answer(windows.registry);
    });
    wire::set_query_answer(QueryKind::main_state,
                           [](std::string_view) { return window_state_answer("main"); });
    wire::set_query_answer(QueryKind::window_state, window_state_answer);
    wire::set_query_answer(QueryKind::main_mouse,
                           [](std::string_view) { return mouse_answer("main"); });
    wire::set_query_answer(QueryKind::window_mouse, mouse_answer);
    wire::set_query_answer(QueryKind::screens, [](std::string_view) { return screens_json_now(); });
    wire::set_query_answer(QueryKind::fgscreen, [](std::string_view) { return fgscreen_answer(); });
}

} // namespace zelkor::windows
