// The normal launch mode from the window-station check to exit: connect the
// wire, initialise OLE, create the main window with its browser (or the hidden host window),
// set it up in a fixed order, start the pipe reader, run the loop, shut down.
#include "launcher/normal_mode.h"

#include <windows.h>
#include <ole2.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "common/com_ptr.h"
#include "common/detached_thread.h"
#include "common/diagnostics.h"
#include "common/env_settings_win.h"
#include "common/file_url.h"
#include "common/ui_ids.h"
#include "common/utf8.h"
#include "host/context.h"
#include "launcher/areas.h"
#include "launcher/window_station.h"
#include "webview/api.h"
#include "webview/detail/backends/webview2_abi.h"
#include "webview/detail/backends/webview_settings.h"
#include "webview/detail/win32_support.h"
#include "windows/desktop.h"
#include "windows/system_events.h"
#include "windows/window_state.h"
#include "windows/winopen_fields.h"
#include "wire/dispatcher.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::launcher {

namespace {

constexpr int kExitNoWindowStation = 3;

// The one context of the process, handed to every area.
host::Context& context() {
    static host::Context shared;
    return shared;
}

std::optional<std::uint32_t> window_station_flags() {
    HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    // An unreadable station gives no value, which is not the same as flags of 0: the first lets
    // start-up go on, the second stops it.
    if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
        return std::nullopt;
    return flags.dwFlags;
}

void make_temp_folder_current() {
    wchar_t path[260];
    const DWORD n = GetTempPathW(260, path);
    // GetTempPathW returns 0 on failure and the needed length when the buffer is too small; in
    // both cases the current folder stays as it was.
    if (n > 0 && n < 260) SetCurrentDirectoryW(path);
}

// Body of the reader thread. Both ways out, the callback of the loop and the exception handler,
// post a quit, so the UI thread's message loop does not outlive its source of commands. Nothing
// may escape, since the function is noexcept.
void reader_thread_body() noexcept {
    try {
        wire::run_reader_loop([](std::string_view line) { wire::dispatch_line(line); },
                              [] { wire::post_quit(); });
    } catch (...) {
        log_exception("pipe reader");
        wire::post_quit();
    }
}

// The reader starts only once every window commands can address exists.
void start_reader_thread(HWND owner) {
    // The UI thread is bound and the areas are told of the start before the thread exists, so the
    // first line from the pipe finds both done.
    wire::bind_ui_thread(owner);
    context().seams.started();
    if (!start_detached(reader_thread_body)) {
        log_win32_failure(GetLastError(), "CreateThread (pipe reader)");
        // Without a reader no command could arrive; the posted quit makes the message loop end as
        // soon as it runs.
        wire::post_quit();
    }
}

// Ends both variants of the normal mode. The areas shut down while the engine still exists, then
// the engine is destroyed; it is null when there is no main window. ExitProcess does not return,
// so the callers' locals are not destroyed and the exit code is 0 whatever ended the loop.
[[noreturn]] void shut_down() {
    wire::begin_shutdown();
    context().seams.shutdown();
    if (auto* engine = context().facts.engine) webview::destroy_engine(engine);
    ExitProcess(0);
}

ICoreWebView2Controller* controller_of(webview::engine* engine) {
    void* handle = nullptr;
    webview::native_handle(engine, webview::handle_controller, &handle);
    return static_cast<ICoreWebView2Controller*>(handle);
}

// The main window's browser, announced to the areas like every other one.
void announce_main_webview(webview::engine* engine, HWND window) {
    windows::Record* main = windows::main_record();
    ICoreWebView2Controller* controller = controller_of(engine);
    if (!controller || !main) return;
    main->extra.controller = com_ptr<ICoreWebView2Controller>::share(controller);
    check_hr(controller->get_CoreWebView2(main->extra.webview.put()), "get_CoreWebView2");
    const com_ptr<ICoreWebView2> browser = main->extra.webview;
    if (!browser) return;

    host::WebviewReady ready;
    ready.window_id = std::string(wire::kMainWindowId);
    ready.window = window;
    ready.controller = controller;
    ready.webview = browser.get();
    ready.environment = [browser] {
        com_ptr<ICoreWebView2Environment> environment;
        if (auto browser2 = browser.query<ICoreWebView2_2>(IID_ICoreWebView2_2))
            check_hr(browser2->get_Environment(environment.put()), "get_Environment");
        return environment;
    };
    ready.engine = engine;
    // Through the engine, which keeps the list of its document scripts.
    ready.add_document_script = [engine](std::string_view script) {
        webview::init(engine, std::string(script));
    };
    context().seams.webview_ready(ready);

    if (context().facts.settings.open_dev_tools) browser->OpenDevToolsWindow();
    controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    webview::detail::apply_user_agent(browser.get());
}

// Sizes the client area in logical pixels, then corrects it for the monitor's scale.
void apply_initial_size(webview::engine* engine, HWND window, int width, int height) {
    webview::set_size(engine, width, height, webview::detail::hint_none);
    engine->mark_size_set();
    // 96 DPI is scale 1. At 144 DPI the scale is 1.5, so a wanted client area of 960 x 640 means
    // 1440 x 960 pixels.
    const double scale = webview::detail::window_dpi(window) / 96.0;
    const windows::Size wanted = windows::to_pixels(windows::Size{width, height}, scale);
    RECT client{}, outer{};
    if (!GetClientRect(window, &client) || !GetWindowRect(window, &outer)) return;
    // SetWindowPos takes the outer size, so the present outer and client sizes are both passed in
    // to account for the frame. Without a result the window keeps the size it has.
    if (const auto size = windows::outer_for_client(
            {outer.right - outer.left, outer.bottom - outer.top},
            {client.right - client.left, client.bottom - client.top}, wanted))
        SetWindowPos(window, nullptr, 0, 0, size->width, size->height,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

int run_with_main_window(const NormalOperands& operands, const StartSettings& s) {
    host::Context& ctx = context();
    webview::engine* engine = nullptr;
    if (webview::create_engine(s.debug, nullptr, &engine) != 0 || !engine) {
        write_stderr("launcher: failed to create webview (is the WebView2 runtime installed?)\n");
        return 1;
    }
    ctx.facts.engine = engine;
    void* handle = nullptr;
    webview::native_handle(engine, webview::handle_window, &handle);
    HWND window = static_cast<HWND>(handle);
    ctx.facts.owner_window = window;
    // The windows area registers the main window's record when it hears of it.
    ctx.seams.owner_window(window);
    announce_main_webview(engine, window);

    const bool cloaked = (s.accessory || s.defer_show) && windows::set_cloaked(window, true);
    webview::set_title(engine, operands.title);
    apply_initial_size(engine, window, operands.width, operands.height);
    ctx.seams.window_created(std::string(wire::kMainWindowId), window);

    const std::string& url = ctx.facts.start_url;
    if (debug_enabled()) write_stderr("launcher: navigate " + url + "\n");
    webview::navigate(engine, url);
    ctx.seams.page_started(std::string(wire::kMainWindowId));

    if (s.accessory) {
        ctx.facts.accessory = true;
        ShowWindow(window, SW_HIDE);
        SetWindowLongPtrW(window, GWLP_HWNDPARENT,
                          reinterpret_cast<LONG_PTR>(windows::taskbar_owner_window()));
    } else if (s.defer_show) {
        if (windows::Record* main = windows::main_record())
            main->main->deferred_show_pending = true;
        ShowWindow(window, SW_HIDE);
        SetTimer(window, kDeferredShowTimer, windows::kDeferredShowMs, nullptr);
    }
    if (cloaked) windows::set_cloaked(window, false);

    start_reader_thread(window);
    webview::run(engine);
    shut_down();
}

int run_without_main_window(const NormalOperands& operands, const StartSettings& s) {
    host::Context& ctx = context();
    ctx.facts.no_main_window = true;
    webview::detail::enable_per_monitor_dpi();

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZelkorHost";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"ZelkorHost", to_utf16(operands.title).c_str(),
                                  0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) {
        write_stderr("launcher: cannot create the host window\n");
        return 1;
    }
    ctx.facts.owner_window = window;
    ctx.seams.owner_window(window);
    ctx.facts.accessory = s.accessory;

    start_reader_thread(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    shut_down();
}

} // namespace

int run_normal_mode(const NormalOperands& operands) {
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
    check_hr(OleInitialize(nullptr), "OleInitialize");

    host::AppFacts& facts = context().facts;
    facts.app_name = operands.title;
    facts.target_is_url = is_url_target(operands.target);
    facts.start_url = navigation_url(operands.target);
    facts.settings = read_start_settings();
    // Never destroyed: the areas serve until the process ends.
    static auto* areas = new AreaList(context());
    static_cast<void>(areas);
    return facts.settings.no_main_window ? run_without_main_window(operands, facts.settings)
                                         : run_with_main_window(operands, facts.settings);
}

} // namespace zelkor::launcher
