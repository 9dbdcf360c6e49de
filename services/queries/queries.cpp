#include "services/queries/queries.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "services/clipboard/clipboard_read.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "menus/kit/menu_operations.h"
#include "menus/tray/tray_icon.h"
#include "services/queries/query_text.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/query_keys.h"
#include "windows/screens_win.h"
#include "windows/window_state.h"

namespace zelkor::queries {
namespace {

std::uintptr_t monitor_id(HMONITOR monitor) {
    return reinterpret_cast<std::uintptr_t>(monitor);
}

std::string windows_answer() {
    std::vector<std::string> ids;
    // The main window's id comes first: the registry walks it first.
    for (const auto& [id, record] : windows::registry())
        ids.push_back(id);
    return windows_json(false, ids);
}

std::string window_state_answer(std::string_view id) {
    const HWND window = windows::window_of_id(id);
    if (!window) return "null";
    const auto screens = windows::enumerate_screens();
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) log_win32_failure(GetLastError(), "GetMonitorInfoW");
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const windows::Record* record = windows::record_of(window);

    WindowFacts f;
    f.outer = windows::rect_of(outer);
    f.client = {client.right - client.left, client.bottom - client.top};
    f.scale = windows::window_scale(window);
    f.monitor = windows::rect_of(info.rcMonitor);
    f.monitor_scale = windows::monitor_scale(monitor);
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
        const windows::MainParts& main = *record->main;
        f.fullscreen = main.fullscreen.active();
        f.click_through = main.click_through;
        f.level = main.level;
        f.frame = !record->frameless && !main.square_corners;
        f.square_corners = main.square_corners;
    } else {
        f.frame = (style & WS_CAPTION) == WS_CAPTION;
    }
    return window_state_json(f);
}

std::string mouse_answer(std::string_view id) {
    HWND window = windows::window_of_id(id);
    if (!window) window = windows::owner_window();
    POINT cursor{};
    if (!GetCursorPos(&cursor)) {
        log_win32_failure(GetLastError(), "GetCursorPos");
        return "null";
    }
    POINT client = cursor;
    ScreenToClient(window, &client);
    RECT area{};
    GetClientRect(window, &area);
    const auto screens = windows::enumerate_screens();
    MouseFacts f;
    f.cursor = {cursor.x, cursor.y};
    f.client = {client.x, client.y};
    f.client_size = {area.right - area.left, area.bottom - area.top};
    f.window_scale = windows::window_scale(window);
    f.screens = screens;
    f.screen_index = windows::screen_of_monitor(
        screens, monitor_id(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST)));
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
    const auto screens = windows::enumerate_screens();
    return fgscreen_text(windows::screen_of_monitor(screens, monitor_id(monitor)));
}

std::string idle_answer() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info)) return "null";
    return idle_json(GetTickCount(), info.dwTime);
}

std::string battery_answer() {
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status)) return "null";
    return battery_json({status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent,
                         status.BatteryLifeTime});
}

std::string frontmost_answer() {
    const HWND front = GetForegroundWindow();
    if (!front) return "null";
    DWORD pid = 0;
    GetWindowThreadProcessId(front, &pid);
    std::optional<std::string> name;
    if (UniqueHandle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)}) {
        wchar_t path[MAX_PATH];
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process.get(), 0, path, &size))
            name = frontmost_name(to_utf8(std::wstring_view(path, size)));
    }
    return frontmost_json(name, pid);
}

std::string traypos_answer() {
    const std::optional<RECT> shown = tray::icon_rect();
    if (!shown) return "null";
    const RECT rect = *shown;
    const auto screens = windows::enumerate_screens();
    const POINT top_left{rect.left, rect.top};
    const auto index = windows::screen_of_monitor(
        screens, monitor_id(MonitorFromPoint(top_left, MONITOR_DEFAULTTONEAREST)));
    return tray_rect_json(windows::rect_of(rect), index ? &screens[*index] : nullptr);
}

std::string item_answer(std::string_view item_id, std::optional<HWND> window) {
    const auto entries = menus::item_commands().entries_of(item_id, window);
    if (entries.empty()) return item_json(std::nullopt);
    const menus::MenuCommandEntry& entry = *entries.front();
    return item_json(ItemState{entry.label, entry.checked, entry.enabled});
}

std::string item_in_window_answer(std::string_view text) {
    const ItemAddress address = item_address_of(text);
    const HWND window = windows::window_of_id(address.window_id);
    return item_answer(address.item_id, window ? std::optional(window) : std::nullopt);
}

// The clipboard is read with the owner window, by the reads GET keeps.
std::string answer(std::string_view key, clipboard::ClipboardReads& clipboard, HWND owner) {
    const wire::Query query = wire::query_of(key);
    switch (query.kind) {
    case wire::QueryKind::windows:
        return windows_answer();
    case wire::QueryKind::main_state:
        return window_state_answer("main");
    case wire::QueryKind::window_state:
        return window_state_answer(query.argument);
    case wire::QueryKind::clipboard:
        return clipboard.answer(owner, false);
    case wire::QueryKind::clipboard_count:
        return clipboard.answer(owner, true);
    case wire::QueryKind::main_mouse:
        return mouse_answer("main");
    case wire::QueryKind::window_mouse:
        return mouse_answer(query.argument);
    case wire::QueryKind::screens:
        return windows::screens_json_now();
    case wire::QueryKind::fgscreen:
        return fgscreen_answer();
    case wire::QueryKind::idle:
        return idle_answer();
    case wire::QueryKind::battery:
        return battery_answer();
    case wire::QueryKind::frontmost:
        return frontmost_answer();
    case wire::QueryKind::traypos:
        return traypos_answer();
    case wire::QueryKind::item_anywhere:
        return item_answer(query.argument, std::nullopt);
    case wire::QueryKind::item_in_window:
        return item_in_window_answer(query.argument);
    case wire::QueryKind::unknown:
        break;
    }
    return "null";
}

class QueriesArea final : public host::Area {
  public:
    explicit QueriesArea(host::Context& context) : context_(context) {
        wire::set_ui_handler(wire::CommandId::get, [this](wire::CommandArgs& args) { get(args); });
    }

  private:
    void get(wire::CommandArgs& args) {
        std::string reply = "null";
        guarded("answering GET",
                [&] { reply = answer(args.text, clipboard_, context_.facts.owner_window); });
        wire::send_got(args.reply_id, reply);
    }

    host::Context& context_;
    clipboard::ClipboardReads clipboard_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<QueriesArea>(context);
}

} // namespace zelkor::queries
