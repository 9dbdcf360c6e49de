#include "windows/secondary_windows.h"

#include <set>

#include "bridge/sec_msg_handler.h"
#include "bridge/window_scripts.h"
#include "launcher/host_state.h"
#include "scripts/page_scripts.h"
#include "services/app_icon.h"
#include "webview/detail/backends/shared_environment.h"
#include "webview/detail/backends/webview_settings.h"
#include "webview/detail/win32_support.h"
#include "windows/controller_queue.h"
#include "windows/screens_win.h"
#include "windows/window_ops_win.h"
#include "windows/window_procs.h"
#include "windows/window_state.h"
#include "common/diagnostics.h"
#include "wire/pipe_transport.h"
#include "common/utf8.h"

namespace zelkor::windows {
namespace {

using zelkor::com_ptr;
using zelkor::make_com;

std::set<const void*>& live_handlers() {
    static std::set<const void*> handlers;
    return handlers;
}

void register_class_once() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &secondary_window_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kSecondaryClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

// Without a main window nothing else gives the window the app's icons: those of
// APPICON first, then the app icon of start-up.
void set_window_icons(HWND window) {
    auto hook = secondary_hooks().app_icons;
    const auto [big, small] = hook ? hook() : std::pair<HICON, HICON>{};
    const services::icon_set& app_icon = launcher::host().app_icon;
    const HICON use_big = big ? big : app_icon.big_icon();
    const HICON use_small = small ? small : app_icon.small_icon();
    if (use_big) services::send_window_icons(window, use_big, use_small);
}

void set_square_corners(HWND window) {
    using set_attribute_fn = HRESULT WINAPI(HWND, DWORD, LPCVOID, DWORD);
    static auto set_attribute = webview::detail::proc_address<set_attribute_fn>(
        LoadLibraryW(L"dwmapi.dll"), "DwmSetWindowAttribute");
    constexpr DWORD kCornerPreference = 33;
    constexpr int kDoNotRound = 1;
    if (set_attribute) set_attribute(window, kCornerPreference, &kDoNotRound, sizeof kDoNotRound);
}

VirtualScreen virtual_screen() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void add_document_script(ICoreWebView2* webview, std::string_view script) {
    webview->AddScriptToExecuteOnDocumentCreated(to_utf16(script).c_str(), nullptr);
}

void run_in_window(const std::string& id, const std::string& script) {
    const SecRecord* record = registry().find(id);
    if (record && record->extra.webview)
        record->extra.webview->ExecuteScript(to_utf16(script).c_str(), nullptr);
}

struct DestroySteps {
    HWND window;
    void release_menus(const std::string& id, SecRecord&) {
        if (auto release = window_hooks().release_menus) release(id, window);
    }
    void purge_tables(const std::string& id) {
        bridge::secondary_windows().close(id);
        if (auto forget = secondary_hooks().forget_page_state) forget(id);
        if (auto purge = window_hooks().purge_tables) purge(id);
    }
    void send(const std::string& line) { wire::send_line(line); }
    void close_controller(SecRecord& record) {
        auto& parts = record.extra;
        if (parts.webview && parts.message_token)
            parts.webview->remove_WebMessageReceived(*parts.message_token);
        if (parts.controller) parts.controller->Close();
        parts.controller.reset();
        parts.webview.reset();
    }
};

} // namespace

SecondaryHooks& secondary_hooks() {
    static SecondaryHooks hooks;
    return hooks;
}

SecCtrlHandler::SecCtrlHandler(std::string window_id, HWND window, bool transparent, bool frameless)
    : window_id_(std::move(window_id)), window_(window), transparent_(transparent),
      frameless_(frameless) {
    live_handlers().insert(this);
}

SecCtrlHandler::~SecCtrlHandler() {
    live_handlers().erase(this);
}

const SecCtrlHandler* SecCtrlHandler::from(const void* handler) {
    return live_handlers().contains(handler) ? static_cast<const SecCtrlHandler*>(handler)
                                             : nullptr;
}

HRESULT STDMETHODCALLTYPE SecCtrlHandler::Invoke(HRESULT result,
                                                 ICoreWebView2Controller* controller) {
    try {
        // An id reused by a newer window must not get the old window's browser.
        if (still_current(registry(), window_id_, window_) && SUCCEEDED(result) && controller) {
            set_up(controller);
        } else if (controller) {
            controller->Close();
        }
    } catch (...) {
    }
    return S_OK;
}

void SecCtrlHandler::set_up(ICoreWebView2Controller* controller) {
    SecRecord* record = registry().find(window_id_);
    auto& parts = record->extra;
    const HWND window = record->window;
    parts.controller = com_ptr<ICoreWebView2Controller>::share(controller);
    controller->get_CoreWebView2(parts.webview.put());

    RECT client{};
    GetClientRect(window, &client);
    controller->put_Bounds(client);
    if (IsWindowVisible(window)) controller->put_IsVisible(TRUE);

    const bool transparent = transparent_ || record->transparent;
    com_ptr<ICoreWebView2Controller2> controller2;
    const HRESULT query = controller->QueryInterface(IID_ICoreWebView2Controller2,
                                                     reinterpret_cast<void**>(controller2.put()));
    std::optional<std::int32_t> background;
    if (transparent && SUCCEEDED(query) && controller2)
        background = controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
    if (zelkor::debug_enabled())
        zelkor::write_stderr(
            "dragdbg: " + secwin_debug_text(window_id_, transparent, query, background) + "\n");

    const com_ptr<ICoreWebView2> webview = parts.webview;
    if (!webview) return;
    const auto& settings = launcher::host().settings;
    add_document_script(webview.get(),
                        scripts::bootstrap_script(window_id_, frameless_ || record->frameless));
    add_document_script(webview.get(), scripts::client_shim());
    if (!settings.inject_script.empty()) add_document_script(webview.get(), settings.inject_script);

    auto messages = make_com<bridge::SecMsgHandler>(window_id_);
    EventRegistrationToken token{};
    if (SUCCEEDED(webview->add_WebMessageReceived(messages.get(), &token)))
        parts.message_token = token;
    add_document_script(webview.get(), scripts::drop_script());
    if (auto attach = secondary_hooks().attach_page_handlers)
        attach(window_id_, controller, webview.get());
    webview::detail::apply_webview_settings(webview.get());

    controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    webview->Navigate(to_utf16(record->start_url).c_str());
    const std::string id = window_id_;
    bridge::secondary_windows().attach(
        id, [id](const std::string& script) { run_in_window(id, script); });
    // A queued script may have closed the window.
    if (settings.open_dev_tools && registry().find(id)) webview->OpenDevToolsWindow();
}

bool request_controller(HWND window, SecCtrlHandler* handler) {
    static const bool checked = [] {
        webview::detail::secondary_environment().set_window_check(
            [](HWND parent, webview::detail::controller_handler* queued) {
                const SecCtrlHandler* own = SecCtrlHandler::from(queued);
                return own ? own->window() == parent &&
                                 still_current(registry(), own->window_id(), parent)
                           : IsWindow(parent) != FALSE;
            });
        return true;
    }();
    (void)checked;
    return webview::detail::request_secondary_controller(window, handler);
}

void open_window(const WinOpenRequest& request) {
    if (is_main_id(request.id)) return;
    if (const SecRecord* open = registry().find(request.id)) {
        ShowWindow(open->window, SW_SHOW);
        SetForegroundWindow(open->window);
        return;
    }
    register_class_once();
    sync_main_state();
    const WindowStyles styles = winopen_styles(request);
    const WinOpenPlacement placement =
        winopen_placement(request, window_scale(main_window()), enumerate_screens());

    RECT outer{0, 0, placement.client.width, placement.client.height};
    if (styles.adjust_for_frame) AdjustWindowRect(&outer, styles.style, FALSE);
    const int outer_width = outer.right - outer.left;
    const int outer_height = outer.bottom - outer.top;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (placement.position) {
        const Point reachable =
            clamp_into_virtual_screen(*placement.position, outer_width, virtual_screen());
        x = reachable.x;
        y = reachable.y;
    }
    const HWND owner = winopen_owner(request, main_state(), registry()).value_or(nullptr);
    const std::wstring caption = to_utf16(caption_of(request));
    HWND window = CreateWindowExW(styles.ex_style, kSecondaryClass, caption.c_str(), styles.style,
                                  x, y, outer_width, outer_height, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return;
    if (auto identity = secondary_hooks().apply_app_identity) identity(window);
    if (no_main_window()) set_window_icons(window);
    if (styles.square_corners) set_square_corners(window);

    SecRecord record;
    record.window = window;
    record.transparent = request.transparent;
    record.frameless = request.frameless();
    record.menu_bar_shown = request.menu_bar;
    record.start_url = start_url(request.url);
    registry().insert(request.id, std::move(record));
    bridge::secondary_windows().open(request.id);

    if (request.frameless())
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (auto attach = secondary_hooks().attach_menu_bar) attach(request.id, window);
    set_client_size(window, placement.client);
    if (request.show) ShowWindow(window, SW_SHOW);

    auto handler =
        make_com<SecCtrlHandler>(request.id, window, request.transparent, request.frameless());
    request_controller(window, handler.get());
}

void close_window(std::string_view id) {
    sync_main_state();
    if (auto target = winclose_target(id, main_state(), registry()))
        PostMessageW(*target, WM_CLOSE, 0, 0);
}

void destroy_secondary_window(HWND window) {
    DestroySteps steps{window};
    destroy_window(registry(), window, steps);
}

} // namespace zelkor::windows
