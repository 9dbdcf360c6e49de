#include "webview/detail/win32_edge_engine.h"

#include <shlobj.h>

#include <memory>

#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/ui_ids.h"
#include "common/ui_thread.h"
#include "webview/api.h"
#include "webview/detail/backends/runtime_discovery.h"
#include "webview/detail/backends/shared_environment.h"
#include "common/utf8.h"
#include "webview/detail/win32_support.h"

namespace webview::detail {

namespace {

constexpr wchar_t window_class[] = L"webview";
constexpr wchar_t widget_class[] = L"webview_widget";
constexpr wchar_t message_class[] = L"webview_message";

void register_class(const wchar_t* name, WNDPROC proc, HICON icon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    wc.lpfnWndProc = proc;
    wc.hIcon = icon;
    // A second engine in the same process finds the class already there.
    RegisterClassExW(&wc);
}

// Null before WM_NCCREATE has stored the host and after the link was cleared, so callers must test
// it.
win32_edge_engine* host_of(HWND hwnd) {
    return reinterpret_cast<win32_edge_engine*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Stores the host passed as the creation parameter.
win32_edge_engine* bind_host(HWND hwnd, LPARAM lp) {
    auto* host =
        static_cast<win32_edge_engine*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    // The pointer is the `this` given to CreateWindowExW; storing it at WM_NCCREATE lets the
    // messages that follow find the engine.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    return host;
}

// Cuts a window off from its engine before it is destroyed. Without this, WM_DESTROY would reach
// the engine's handlers in the middle of teardown, and for the main window would count it as
// closed a second time.
void make_plain_window(HWND hwnd) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
}

// The chosen folder wins over the application folder, but the application folder must be found in
// either case.
std::wstring user_data_folder() {
    const auto app_folder = app_data_folder();
    if (!app_folder) throw exception(status_unspecified, "SHGetFolderPathW failed");
    return chosen_data_folder().value_or(*app_folder);
}

} // namespace

win32_edge_engine::win32_edge_engine(bool debug, HWND parent) {
    owns_window_ = parent == nullptr;
    ui_thread_ = GetCurrentThreadId();
    try {
        loader_.reset(LoadLibraryW(L"WebView2Loader.dll"));
        if (!runtime_installed(loader_.get()))
            throw exception(status_missing_dependency, "WebView2 is unavailable");
        create_windows(parent);
        embed(debug);
        // embed has set init_script_added_ by now. An adopted parent window gets no default size.
        if (owns_window_ && init_script_added_) queue_default_size();
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so whatever was
        // created so far is released here. Queued closures are not run in this case.
        teardown(false);
        throw;
    }
}

win32_edge_engine::~win32_edge_engine() {
    teardown(true);
}

void win32_edge_engine::teardown(bool run_queued) noexcept {
    if (com_handler_) com_handler_->detach();
    com_handler_.reset();
    if (webview_) secondary_environment().use_main_webview(nullptr);
    webview_.reset();
    controller_.reset();
    if (widget_) {
        make_plain_window(widget_);
        DestroyWindow(widget_);
        widget_ = nullptr;
    }
    if (owns_window_ && window_) {
        make_plain_window(window_);
        DestroyWindow(window_);
        window_ = nullptr;
        window_closed(true);
    }
    // Closures already queued still run, while the message window exists.
    if (run_queued && owns_window_ && message_window_.load()) {
        zelkor::guarded("running the queued closures at teardown", [&] {
            auto done = std::make_shared<bool>(false);
            dispatch([done] { *done = true; });
            pump_messages_while([done] { return !*done; });
        });
    }
    if (HWND mw = message_window_.exchange(nullptr)) {
        make_plain_window(mw);
        DestroyWindow(mw);
    }
    loader_.reset();
    com_init_.reset();
    bind_script_ = nullptr;
    scripts_.clear();
    bindings_.clear();
}

void win32_edge_engine::create_windows(HWND parent) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const DWORD redirection =
        environment_has(L"ZELKOR_TRANSPARENT") ? WS_EX_NOREDIRECTIONBITMAP : 0;
    if (owns_window_) {
        HRESULT hr = S_OK;
        // S_FALSE means COM was already initialized on this thread with the same model, which is
        // fine. A different model is reported separately, because WebView2 needs a single-threaded
        // apartment.
        com_init_ = zelkor::initialize_com(COINIT_APARTMENTTHREADED, hr);
        if (hr == RPC_E_CHANGED_MODE)
            throw exception(status_invalid_state,
                            "CoInitializeEx already called with a different concurrency model");
        if (hr != S_OK && hr != S_FALSE)
            throw exception(status_unspecified, "Unexpected result from CoInitializeEx");
        enable_per_monitor_dpi();
        const auto icon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(32512), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                       GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
        register_class(window_class, &window_proc, icon);
        // The return value is not needed: window_proc stores the handle in window_ during
        // WM_NCCREATE. The window starts hidden and with zero size, and the first set_size shows
        // it.
        CreateWindowExW(redirection, window_class, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, this);
        if (!window_) throw exception(status_invalid_state, "Window is null");
        // Counted only once the window exists; window_closed is the counterpart.
        window_opened();
    } else {
        window_ = parent;
    }
    dpi_ = window_dpi(window_);

    register_class(widget_class, &widget_proc, nullptr);
    // This child starts with zero size, and resize_widget later stretches it over the main
    // window's client area.
    widget_ = CreateWindowExW(WS_EX_CONTROLPARENT | redirection, widget_class, nullptr, WS_CHILD, 0,
                              0, 0, 0, window_, nullptr, instance, this);
    if (!widget_) throw exception(status_invalid_state, "Widget window is null");

    register_class(message_class, &message_proc, nullptr);
    // A message-only window is never shown and takes no part in broadcasts. It gives dispatch a
    // target separate from the visible windows.
    message_window_ = CreateWindowExW(0, message_class, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, instance, this);
    if (!message_window_.load()) throw exception(status_invalid_state, "Message window is null");
}

void win32_edge_engine::embed(bool debug) {
    const std::wstring data_folder = user_data_folder();
    auto done = std::make_shared<bool>(false);
    com_handler_ = make_com<webview2_com_handler>(
        widget_, [this](const std::string& message) { handle_page_message(message); },
        [this, done](ICoreWebView2Controller* controller, ICoreWebView2* webview) {
            controller_ = com_ptr<ICoreWebView2Controller>::share(controller);
            webview_ = com_ptr<ICoreWebView2>::share(webview);
            *done = true;
        },
        [this, data_folder](webview2_com_handler* handler) {
            // data_folder is captured by value because the handler keeps this closure, while the
            // variable is local to embed.
            return start_environment(loader_.get(), nullptr, data_folder.c_str(),
                                     environment_options(), handler);
        });
    com_handler_->try_create_environment();

    MSG msg;
    // The controller arrives through this thread's messages, so blocking without pumping would
    // never finish. A quit message raises status_canceled, and the constructor then tears
    // everything down.
    while (!*done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) throw exception(status_canceled);
        if (got < 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Catches a failed message loop as well as a completion that brought no controller or no
    // webview.
    if (!controller_ || !webview_) throw exception(status_invalid_state);

    apply_settings(debug);
    // Secondary windows share the main window's environment.
    secondary_environment().use_main_webview(webview_.get());
    // Comes after the webview is stored, as registering a script needs it. Each registration pumps
    // messages until it completes.
    add_engine_scripts();

    if (widget_ && controller_) resize_controller();
    zelkor::check_hr(controller_->put_IsVisible(TRUE), "showing the browser control");
    ShowWindow(widget_, SW_SHOW);
    UpdateWindow(widget_);
    if (owns_window_) focus_control();
}

// Unlike most browser calls in this class, these raise on failure, so an engine whose settings
// could not be applied is not created.
void win32_edge_engine::apply_settings(bool debug) {
    com_ptr<ICoreWebView2Settings> settings;
    if (webview_->get_Settings(settings.put()) != S_OK || !settings)
        throw exception(status_unspecified, "get_Settings failed");
    if (settings->put_AreDevToolsEnabled(debug ? TRUE : FALSE) != S_OK)
        throw exception(status_unspecified, "put_AreDevToolsEnabled failed");
    if (settings->put_IsStatusBarEnabled(FALSE) != S_OK)
        throw exception(status_unspecified, "put_IsStatusBarEnabled failed");
}

// Fills the main window's client area with the widget. A changed size sends WM_SIZE to the widget,
// whose procedure then resizes the browser.
void win32_edge_engine::resize_widget() {
    if (!widget_ || !window_) return;
    RECT r{};
    if (GetClientRect(window_, &r))
        MoveWindow(widget_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void win32_edge_engine::resize_controller() {
    // WM_SIZE can arrive before the controller exists, so this has to be a quiet return.
    if (!widget_ || !controller_) return;
    RECT bounds{};
    GetClientRect(widget_, &bounds);
    zelkor::check_hr(controller_->put_Bounds(bounds), "sizing the browser control");
}

void win32_edge_engine::focus_control() {
    if (controller_)
        zelkor::check_hr(controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC),
                         "focusing the browser control");
}

void win32_edge_engine::navigate(const std::string& url) {
    // Before the webview exists or after teardown the request is dropped without an error;
    // set_html and eval do the same.
    if (webview_) zelkor::check_hr(webview_->Navigate(zelkor::to_utf16(url).c_str()), "navigating");
}

void win32_edge_engine::set_html(const std::string& html) {
    if (webview_)
        zelkor::check_hr(webview_->NavigateToString(zelkor::to_utf16(html).c_str()),
                         "showing an HTML text");
}

void win32_edge_engine::eval(const std::string& script) {
    // No completion handler: the result of an evaluation is not wanted.
    if (webview_)
        zelkor::check_hr(webview_->ExecuteScript(zelkor::to_utf16(script).c_str(), nullptr),
                         "running a script");
}

void win32_edge_engine::set_title(const std::string& title) {
    SetWindowTextW(window_, zelkor::to_utf16(title).c_str());
}

result<void*> win32_edge_engine::window_handle() const {
    if (!window_) return exception(status_invalid_state);
    return static_cast<void*>(window_);
}

result<void*> win32_edge_engine::widget_handle() const {
    if (!widget_) return exception(status_invalid_state);
    return static_cast<void*>(widget_);
}

result<void*> win32_edge_engine::controller_handle() const {
    if (!controller_) return exception(status_invalid_state);
    return static_cast<void*>(controller_.get());
}

void win32_edge_engine::run() {
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// May be called from any thread; ui_thread_ was recorded in the constructor, and its loop is the
// one that ends.
void win32_edge_engine::terminate() {
    // PostQuitMessage only reaches the calling thread's loop.
    if (GetCurrentThreadId() == ui_thread_) {
        PostQuitMessage(0);
    } else {
        PostThreadMessageW(ui_thread_, WM_QUIT, 0, 0);
    }
}

void win32_edge_engine::dispatch(std::function<void()> closure) {
    // The closure runs later in message_proc, on the thread that created the engine, and only
    // while that thread pumps messages. Loading the atomic handle is what lets other threads call
    // this.
    zelkor::post_task(message_window_.load(), std::make_unique<zelkor::UiTask>(std::move(closure)));
}

void win32_edge_engine::pump_messages_while(std::function<bool()> keep_pumping) {
    MSG msg;
    // The condition is tested only between messages, because GetMessageW blocks while the queue is
    // empty. Whatever turns it false must therefore happen while a message is handled. The
    // function also returns on quit or error, so the caller cannot assume that the condition was
    // met.
    while (keep_pumping()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The outer loop must still see the quit request.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void win32_edge_engine::set_size(int width, int height, int hint) {
    // A fixed size removes the resizable border and the maximize box; any other hint brings them
    // back, so a later call can undo it.
    auto style = GetWindowLongPtrW(window_, GWL_STYLE);
    if (hint == hint_fixed) {
        style &= ~static_cast<LONG_PTR>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    } else {
        style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    }
    SetWindowLongPtrW(window_, GWL_STYLE, style);

    if (hint == hint_min) {
        // Minimum and maximum are only stored here and take effect when Windows next sends
        // WM_GETMINMAXINFO; the window is not resized now.
        min_size_ = POINT{width, height};
    } else if (hint == hint_max) {
        max_size_ = POINT{width, height};
    } else if (hint == hint_none || hint == hint_fixed) {
        const UINT dpi = window_dpi(window_);
        // Width and height are given for 96 dpi: 640 at 144 dpi becomes 640 * 144 / 96 = 960
        // client pixels. The multiplication is done in long long so that it cannot overflow an
        // int. frame_size then gives the outer size for SetWindowPos.
        const SIZE frame =
            frame_size(window_, static_cast<int>(static_cast<long long>(width) * dpi / 96),
                       static_cast<int>(static_cast<long long>(height) * dpi / 96), dpi);
        // SWP_FRAMECHANGED makes Windows apply the style bits changed above.
        SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_FRAMECHANGED);
    }

    // The first call shows an owned window whatever the hint, which is why a default size is
    // queued: without any set_size the window would stay hidden.
    if (owns_window_ && !window_shown_ && window_) {
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        SetFocus(window_);
        window_shown_ = true;
    }
}

// Registers a script and waits for its id by pumping messages. The record is returned even without
// a webview or on failure; its id is then empty, but the text is kept for a later registration.
user_script win32_edge_engine::create_document_script(const std::string& script) {
    user_script record{script, {}, zelkor::to_utf16(script)};
    if (!webview_) return record;
    // Shared with the handler, since a quit message can end the wait before WebView2 has answered.
    auto outcome = std::make_shared<webview2_user_script_added_handler::outcome>();
    auto handler = make_com<webview2_user_script_added_handler>(outcome);
    if (zelkor::check_hr(
            webview_->AddScriptToExecuteOnDocumentCreated(record.wide_text.c_str(), handler.get()),
            "adding a document script")) {
        // The default-size closure must not fire while we wait here.
        size_set_ = true;
        pump_messages_while([outcome] { return !outcome->done; });
        // A default-size closure that ran during the wait saw size_set_ as true and did nothing.
        // While the window is still hidden, the flag is therefore taken back and a new closure
        // queued. During construction init_script_added_ is still false, and the constructor does
        // the queueing itself.
        if (!window_shown_) {
            size_set_ = false;
            if (owns_window_ && init_script_added_) queue_default_size();
        }
    }
    record.id = outcome->id;
    return record;
}

void win32_edge_engine::remove_document_scripts(std::list<user_script>& scripts) {
    if (!webview_) return;
    for (const auto& s : scripts) {
        // An empty id means that the script was never registered, so there is nothing to remove.
        if (!s.id.empty())
            zelkor::check_hr(webview_->RemoveScriptToExecuteOnDocumentCreated(s.id.c_str()),
                             "removing a document script");
    }
}

// Exceptions must not travel through Windows back to the sender, so they are logged here and the
// message gets its default handling.
LRESULT CALLBACK win32_edge_engine::window_proc(HWND hwnd, UINT msg, WPARAM wp,
                                                LPARAM lp) noexcept {
    try {
        if (msg == WM_NCCREATE) {
            auto* host = bind_host(hwnd, lp);
            // Stored this early because further messages arrive before CreateWindowExW returns,
            // and their handlers use window_.
            if (host) host->window_ = hwnd;
            enable_non_client_dpi_scaling(hwnd);
            apply_title_bar_theme(hwnd);
            return DefWindowProcW(hwnd, msg, wp, lp);
        }
        // Messages without a host, such as those sent before WM_NCCREATE, fall through to the
        // default procedure.
        if (auto* host = host_of(hwnd)) return host->on_window_message(hwnd, msg, wp, lp);
    } catch (...) {
        zelkor::log_exception("handling a main window message");
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT win32_edge_engine::on_window_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DESTROY:
        // Reached when the user closes the window. Clearing window_ keeps teardown from destroying
        // and counting it again, and window_closed ends the loop if it was the last one.
        window_ = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window_closed(false);
        return 0;
    case WM_SIZE:
        resize_widget();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) focus_control();
        return 0;
    case WM_CLOSE:
        // Destroying the window sends WM_DESTROY, where the actual bookkeeping is done.
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTINGCHANGE:
        // Windows sends this text when the light or dark colour scheme changes, so the title bar
        // follows it while running.
        if (lp && lstrcmpW(reinterpret_cast<LPCWSTR>(lp), L"ImmersiveColorSet") == 0)
            apply_title_bar_theme(hwnd);
        break;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        // A limit applies only when both its sides are positive; otherwise the values Windows
        // filled in stay.
        if (max_size_.x > 0 && max_size_.y > 0) {
            info->ptMaxSize = max_size_;
            info->ptMaxTrackSize = max_size_;
        }
        if (min_size_.x > 0 && min_size_.y > 0) info->ptMinTrackSize = min_size_;
        return 0;
    }
    case WM_DPICHANGED: {
        const UINT new_dpi = HIWORD(wp);
        const SIZE client = scaled_client_size(hwnd, new_dpi, dpi_);
        const SIZE frame = frame_size(hwnd, client.cx, client.cy, new_dpi);
        SetWindowPos(hwnd, nullptr, 0, 0, frame.cx, frame.cy,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
        // Updated last, because the scaling above needs the old value to work from.
        dpi_ = new_dpi;
        return 0;
    }
    case WM_GETDPISCALEDSIZE: {
        *reinterpret_cast<SIZE*>(lp) = scaled_client_size(hwnd, static_cast<UINT>(wp), dpi_);
        return TRUE;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK win32_edge_engine::widget_proc(HWND hwnd, UINT msg, WPARAM wp,
                                                LPARAM lp) noexcept {
    zelkor::guarded("handling a browser widget message", [&] {
        if (msg == WM_NCCREATE) {
            bind_host(hwnd, lp);
        } else if (auto* host = host_of(hwnd)) {
            if (msg == WM_DESTROY) {
                host->widget_ = nullptr;
            } else if (msg == WM_SIZE) {
                host->resize_controller();
            }
        }
    });
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK win32_edge_engine::message_proc(HWND hwnd, UINT msg, WPARAM wp,
                                                 LPARAM lp) noexcept {
    if (msg == zelkor::kPostedWorkMessage) {
        zelkor::run_posted_task(lp);
        return 0;
    }
    if (msg == WM_NCCREATE) {
        bind_host(hwnd, lp);
    } else if (msg == WM_DESTROY) {
        if (auto* host = host_of(hwnd)) host->message_window_ = nullptr;
        // Its queue would otherwise wait for a message that can no longer come.
        zelkor::forget_posted_tasks(hwnd);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace webview::detail

namespace webview {

// Creates an engine and reports failure as a status code, with the message kept by remember_error.
// `*out` is null unless creation succeeds, and the caller then holds the new engine.
int create_engine(bool debug, void* parent_window, engine** out) {
    try {
        if (out) *out = nullptr;
        HWND parent = static_cast<HWND>(parent_window);
        // parent_window may be a window handle or the address of one: a value that IsWindow does
        // not accept is read as a pointer to an HWND. Null skips this, and the engine makes its
        // own window.
        if (parent && !IsWindow(parent)) parent = *static_cast<HWND*>(parent_window);
        auto* created = new detail::win32_edge_engine(debug, parent);
        if (out) *out = created;
        detail::remember_error({});
        return status_ok;
    } catch (const exception& failure) {
        zelkor::log_exception("creating the engine");
        detail::remember_error(failure.message());
        return failure.code();
    } catch (...) {
        zelkor::log_exception("creating the engine");
        detail::remember_error({});
        return status_unspecified;
    }
}

} // namespace webview
