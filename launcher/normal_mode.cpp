// The normal launch mode from the window-station check to exit: connect the
// wire, initialise OLE, create the main window with its browser (or the hidden host window),
// set it up in a fixed order, start the pipe reader, run the loop, shut down.
#include "launcher/normal_mode.h"

#include <windows.h>
#include <ole2.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>

#include "bridge/page_bridge.h"
#include "launcher/desktop.h"
#include "launcher/env_settings_win.h"
#include "launcher/file_url.h"
#include "launcher/host_state.h"
#include "launcher/window_station.h"
#include "pages/navigation_win.h"
#include "scripts/page_scripts.h"
#include "services/app_icon.h"
#include "webview/api.h"
#include "common/com_ptr.h"
#include "webview/detail/backends/webview2_abi.h"
#include "webview/detail/backends/webview_settings.h"
#include "webview/detail/win32_support.h"
#include "windows/window_commands.h"
#include "windows/window_procs.h"
#include "windows/winopen_fields.h"
#include "common/diagnostics.h"
#include "wire/dispatcher.h"
#include "wire/pipe_transport.h"
#include "common/utf8.h"

namespace zelkor::launcher {

host_state& host() {
    static host_state state;
    return state;
}

namespace {

constexpr int kExitNoWindowStation = 3;

using zelkor::com_ptr;

std::optional<std::uint32_t> window_station_flags() {
    HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
        return std::nullopt;
    return flags.dwFlags;
}

void make_temp_folder_current() {
    wchar_t path[260];
    const DWORD n = GetTempPathW(260, path);
    if (n > 0 && n < 260) SetCurrentDirectoryW(path);
}

void reader_thread_body() noexcept {
    try {
        wire::run_reader_loop([](std::string_view line) { wire::dispatch_line(line); },
                              [] { wire::post_quit(); });
    } catch (...) {
        wire::post_quit();
    }
}

// The reader starts only once every window commands can address exists.
void start_reader_thread() {
    bridge::install_handlers();
    windows::install_handlers();
    pages::install_handlers();
    std::thread(reader_thread_body).detach();
}

[[noreturn]] void shut_down() {
    wire::begin_shutdown();
    if (host().engine) webview::destroy_engine(host().engine);
    ExitProcess(0);
}

// Sizes the client area in logical pixels, then corrects it for the monitor's scale.
void apply_initial_size(webview::engine* engine, HWND window, int width, int height) {
    webview::set_size(engine, width, height, webview::detail::hint_none);
    engine->mark_size_set();
    const double scale = webview::detail::window_dpi(window) / 96.0;
    const windows::Size wanted = windows::to_pixels(windows::Size{width, height}, scale);
    RECT client{}, outer{};
    if (!GetClientRect(window, &client) || !GetWindowRect(window, &outer)) return;
    if (const auto size = windows::outer_for_client(
            {outer.right - outer.left, outer.bottom - outer.top},
            {client.right - client.left, client.bottom - client.top}, wanted))
        SetWindowPos(window, nullptr, 0, 0, size->width, size->height,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// A file that cannot be read leaves the app without an icon of its own.
void load_app_icon(const start_settings& s) {
    if (!s.icon_path.empty()) host().app_icon = services::load_icon_set(to_utf16(s.icon_path));
}

int run_with_main_window(const normal_operands& operands, const start_settings& s) {
    host_state& state = host();
    webview::engine* engine = nullptr;
    if (webview::create_engine(s.debug, nullptr, &engine) != 0 || !engine) {
        zelkor::write_stderr(
            "launcher: failed to create webview (is the WebView2 runtime installed?)\n");
        return 1;
    }
    state.engine = engine;
    void* handle = nullptr;
    webview::native_handle(engine, webview::handle_window, &handle);
    HWND window = static_cast<HWND>(handle);
    state.main_window = state.owner_window = window;
    windows::install_main_window_proc(window);

    webview::bind(engine, "__invoke", bridge::on_invoke, nullptr); // a failure is ignored
    webview::init(engine, std::string(scripts::main_window_id()));
    webview::init(engine, std::string(scripts::client_shim()));
    if (!s.inject_script.empty()) webview::init(engine, s.inject_script);

    void* controller_handle = nullptr;
    webview::native_handle(engine, webview::handle_controller, &controller_handle);
    auto* controller = static_cast<ICoreWebView2Controller*>(controller_handle);
    com_ptr<ICoreWebView2> browser;
    if (controller) controller->get_CoreWebView2(browser.put());
    webview::detail::apply_webview_settings(browser.get());
    if (s.open_dev_tools && browser) browser->OpenDevToolsWindow();

    if (controller) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    webview::detail::apply_user_agent(browser.get());
    pages::attach_page_handlers("main", controller, browser.get());

    const bool cloaked = (s.accessory || s.defer_show) && set_cloaked(window, true);
    webview::set_title(engine, operands.title);
    apply_initial_size(engine, window, operands.width, operands.height);
    load_app_icon(s);
    if (state.app_icon)
        services::send_window_icons(window, state.app_icon.big_icon(), state.app_icon.small_icon());

    const std::string url = navigation_url(operands.target);
    if (zelkor::debug_enabled()) zelkor::write_stderr("launcher: navigate " + url + "\n");
    webview::navigate(engine, url);

    if (s.accessory) {
        state.accessory = true;
        ShowWindow(window, SW_HIDE);
        SetWindowLongPtrW(window, GWLP_HWNDPARENT,
                          reinterpret_cast<LONG_PTR>(taskbar_owner_window()));
    } else if (s.defer_show) {
        state.deferred_show = true;
        ShowWindow(window, SW_HIDE);
        SetTimer(window, windows::kDeferredShowTimer, windows::kDeferredShowMs, nullptr);
    }
    if (cloaked) set_cloaked(window, false);

    announce_theme();
    wire::set_ui_target(engine, nullptr);
    start_reader_thread();
    webview::run(engine);
    shut_down();
}

int run_without_main_window(const normal_operands& operands, const start_settings& s) {
    host_state& state = host();
    state.no_main_window = true;
    webview::detail::enable_per_monitor_dpi();

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZelkorHost";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"ZelkorHost", to_utf16(operands.title).c_str(),
                                  0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) {
        zelkor::write_stderr("launcher: cannot create the host window\n");
        return 1;
    }
    state.owner_window = window;
    windows::install_main_window_proc(window);
    load_app_icon(s);
    state.accessory = s.accessory;

    announce_theme();
    wire::set_ui_target(nullptr, window);
    start_reader_thread();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    shut_down();
}

} // namespace

int run_normal_mode(const normal_operands& operands) {
    make_temp_folder_current();
    if (station_is_invisible(window_station_flags())) {
        zelkor::write_stderr(
            "zelkor: cannot create the webview window: this process has no visible window station "
            "(service/CI/sandbox session?).\nzelkor: the app code is likely fine; run from an "
            "interactive desktop session.\n");
        return kExitNoWindowStation;
    }
    if (!wire::connect_wire(operands.pipe_name)) return 1;
    wire::send_hello();
    // Nothing before HELLO uses COM, and initialising OLE is the dearest step
    // of the start; the runtime hears from us first.
    OleInitialize(nullptr);

    host_state& state = host();
    state.app_name = operands.title;
    state.target_is_url = is_url_target(operands.target);
    state.settings = read_start_settings();
    wire::bind_ui_thread();
    return state.settings.no_main_window ? run_without_main_window(operands, state.settings)
                                         : run_with_main_window(operands, state.settings);
}

} // namespace zelkor::launcher
