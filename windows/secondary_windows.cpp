#include "windows/secondary_windows.h"

#include <set>

#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/dwm_attribute.h"
#include "webview/detail/backends/shared_environment.h"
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

// The shared environment outlives every area and holds plain completion
// handlers; this set tells ours apart for the whole process.
std::set<const void*>& live_handlers() {
    static std::set<const void*> handlers;
    return handlers;
}

} // namespace

// The static's initialiser runs on the first call only, so callers can call this before every
// window they create.
void register_secondary_class() {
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

namespace {

void set_square_corners(HWND window) {
    constexpr DWORD kCornerPreference = 33;
    constexpr int kDoNotRound = 1;
    check_hr(set_dwm_attribute(window, kCornerPreference, kDoNotRound), "DwmSetWindowAttribute");
}

// Bounding rectangle of all monitors in pixels. The origin is negative when a monitor lies left of
// or above the primary one: a 1920-pixel-wide monitor on its left gives x = -1920.
VirtualScreen virtual_screen() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The script runs only in documents created after this call, so it has to be added before the
// navigation it is meant for. The temporary wide string lives until the call returns.
void add_document_script(ICoreWebView2* webview, std::string_view script) {
    check_hr(webview->AddScriptToExecuteOnDocumentCreated(to_utf16(script).c_str(), nullptr),
             "AddScriptToExecuteOnDocumentCreated");
}

com_ptr<ICoreWebView2Environment> shared_environment_now() {
    return com_ptr<ICoreWebView2Environment>::share(
        webview::detail::secondary_environment().environment());
}

void apply_page_background(const host::WebviewReady& ready) {
    const Record* record = registry().find(ready.window_id);
    // The main window's background is set by its chrome.
    if (!record || record->main) return;
    const bool transparent = ready.transparent || record->transparent;
    com_ptr<ICoreWebView2Controller2> controller2;
    const HRESULT query = ready.controller->QueryInterface(
        IID_ICoreWebView2Controller2, reinterpret_cast<void**>(controller2.put()));
    std::optional<std::int32_t> background;
    if (transparent && SUCCEEDED(query) && controller2)
        background = controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
    debug_log(secwin_debug_text(ready.window_id, transparent, query, background));
}

struct DestroySteps {
    HWND window;
    void release_menus(const std::string& id, Record&) {
        context().seams.window_destroyed(id, window);
    }
    void purge_tables(const std::string& id) { context().seams.webview_gone(id); }
    void send(const std::string& line) { wire::send_line(line); }
    void close_controller(Record& record) {
        auto& parts = record.extra;
        if (parts.controller) check_hr(parts.controller->Close(), "controller Close");
        parts.controller.reset();
        parts.webview.reset();
    }
};

} // namespace

// Handled is set before the deferral completes, since completing it lets WebView2 act on the
// arguments as they stand.
void PopupRequest::settle() {
    if (!args) return;
    check_hr(args->put_Handled(TRUE), "NewWindowRequested put_Handled");
    if (deferral) check_hr(deferral->Complete(), "NewWindowRequested deferral Complete");
    deferral.reset();
    args.reset();
    // The callback is taken out before it runs, and args is already empty, so a nested settle()
    // returns at once. After a successful hand-over it is dropped without running.
    if (auto fallback = std::exchange(without_browser, nullptr); fallback && !handed_over)
        fallback();
}

SecCtrlHandler::SecCtrlHandler(std::string window_id, HWND window, bool transparent, bool frameless,
                               PopupRequest popup)
    : window_id_(std::move(window_id)), window_(window), transparent_(transparent),
      frameless_(frameless), popup_(std::move(popup)) {
    live_handlers().insert(this);
}

// A handler dropped unanswered (a queued request whose environment never came)
// must not leave the page's request open.
SecCtrlHandler::~SecCtrlHandler() {
    live_handlers().erase(this);
    guarded("popup request", [&] { popup_.settle(); });
}

// The cast is valid only because the set holds the same address, so the pointer passed in must
// equal the object's own address.
const SecCtrlHandler* SecCtrlHandler::from(const void* handler) {
    return live_handlers().contains(handler) ? static_cast<const SecCtrlHandler*>(handler)
                                             : nullptr;
}

HRESULT STDMETHODCALLTYPE SecCtrlHandler::Invoke(HRESULT result,
                                                 ICoreWebView2Controller* controller) {
    guarded("secondary window set-up", [&] {
        // An id reused by a newer window must not get the old window's browser.
        if (still_current(registry(), window_id_, window_) && SUCCEEDED(result) && controller) {
            set_up(controller);
        } else if (controller) {
            controller->Close();
        }
    });
    guarded("popup request", [&] { popup_.settle(); });
    return S_OK;
}

void SecCtrlHandler::set_up(ICoreWebView2Controller* controller) {
    Record* record = registry().find(window_id_);
    auto& parts = record->extra;
    const HWND window = record->window;
    parts.controller = com_ptr<ICoreWebView2Controller>::share(controller);
    check_hr(controller->get_CoreWebView2(parts.webview.put()), "get_CoreWebView2");

    RECT client{};
    GetClientRect(window, &client);
    controller->put_Bounds(client);
    if (IsWindowVisible(window)) controller->put_IsVisible(TRUE);

    const com_ptr<ICoreWebView2> webview = parts.webview;
    if (!webview) return;
    host::WebviewReady ready;
    ready.window_id = window_id_;
    ready.window = window;
    ready.controller = controller;
    ready.webview = webview.get();
    ready.environment = shared_environment_now;
    ready.frameless = frameless_ || record->frameless;
    ready.transparent = transparent_;
    ready.add_document_script = [webview](std::string_view script) {
        add_document_script(webview.get(), script);
    };
    const std::string start = record->start_url;
    context().seams.webview_ready(ready);

    controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    // A popup's page comes from the request that asked for it, once settled.
    if (popup_)
        popup_.handed_over =
            check_hr(popup_.args->put_NewWindow(webview.get()), "NewWindowRequested put_NewWindow");
    else
        check_hr(webview->Navigate(to_utf16(start).c_str()), "Navigate");
    const std::string id = window_id_;
    context().seams.page_started(id);
    // A queued script may have closed the window.
    if (context().facts.settings.open_dev_tools && registry().find(id))
        webview->OpenDevToolsWindow();
}

void install_page_background() {
    context().seams.on_webview_ready(apply_page_background);
}

// The window check is installed once, with the first request. For a SecCtrlHandler the window must
// still be registered under the same id, because Windows can reuse a handle value; other handlers
// only need an existing window.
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

bool register_window(const std::string& id, Record record) {
    const HWND window = record.window;
    if (!registry().insert(id, std::move(record))) return false;
    context().seams.window_created(id, window);
    return true;
}

void open_window(const WinOpenRequest& request) {
    if (const Record* open = registry().find(request.id)) {
        ShowWindow(open->window, SW_SHOW);
        SetForegroundWindow(open->window);
        return;
    }
    register_secondary_class();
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
    const HWND owner = winopen_owner(request, registry()).value_or(nullptr);
    const std::wstring caption = to_utf16(caption_of(request));
    HWND window = CreateWindowExW(styles.ex_style, kSecondaryClass, caption.c_str(), styles.style,
                                  x, y, outer_width, outer_height, owner, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return;
    if (styles.square_corners) set_square_corners(window);

    Record record;
    record.window = window;
    record.transparent = request.transparent;
    record.frameless = request.frameless();
    record.menu_bar_shown = request.menu_bar;
    record.start_url = start_url(request.url);
    registry().insert(request.id, std::move(record));

    if (request.frameless())
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    context().seams.window_created(request.id, window);
    set_client_size(window, placement.client);
    if (request.show) ShowWindow(window, SW_SHOW);

    auto handler =
        make_com<SecCtrlHandler>(request.id, window, request.transparent, request.frameless());
    request_controller(window, handler.get());
}

void close_window(std::string_view id) {
    if (auto target = winclose_target(id, registry())) PostMessageW(*target, WM_CLOSE, 0, 0);
}

void destroy_secondary_window(HWND window) {
    DestroySteps steps{window};
    destroy_window(registry(), window, steps);
}

} // namespace zelkor::windows
