// The environment that secondary windows and popups share: the main window's
// own environment when there is a main window, else (no-main-window mode) one
// created here on first demand, retried on a 200 ms thread timer up to 60
// times. Controller requests made while it is being created wait in a list.
// UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/com_ptr.h"
#include "webview/detail/backends/webview2_abi.h"

namespace webview::detail {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

using controller_handler = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;

class shared_environment {
  public:
    static constexpr int max_attempts = 60;
    static constexpr UINT retry_delay_ms = 200;

    // Whether a queued request still has its window (the window registry
    // knows which window a handler serves); by default, that the parent exists.
    using window_check = std::function<bool(HWND parent, controller_handler* handler)>;

    // `no_main_window`: requests without any environment queue and create one.
    explicit shared_environment(bool no_main_window);
    shared_environment(const shared_environment&) = delete;
    shared_environment& operator=(const shared_environment&) = delete;
    ~shared_environment();

    // The main window's webview, whose environment becomes the shared one.
    void use_main_webview(ICoreWebView2* webview);
    void set_window_check(window_check check) { check_ = std::move(check); }

    // True when a controller is on its way to `handler` (asked for now or queued).
    bool request_controller(HWND parent, controller_handler* handler);

    bool ready() const { return static_cast<bool>(environment_); }
    ICoreWebView2Environment* environment() const { return environment_.get(); }
    bool creating() const { return creating_; }
    int failed_attempts() const { return failed_; }
    std::size_t pending() const { return pending_.size(); }

  private:
    class created_handler;
    struct pending_request {
        HWND parent;
        com_ptr<controller_handler> handler;
    };

    void start_creation();
    void on_created(HRESULT result, ICoreWebView2Environment* environment);
    void failed_attempt(HRESULT result);
    void serve_pending();
    static void CALLBACK on_retry_timer(HWND, UINT, UINT_PTR id, DWORD) noexcept;

    bool no_main_window_;
    com_ptr<ICoreWebView2Environment> environment_;
    com_ptr<ICoreWebView2> main_webview_;
    bool creating_ = false;
    int failed_ = 0;
    std::vector<pending_request> pending_;
    window_check check_;
    UINT_PTR retry_timer_ = 0;
    // Never freed: controllers created through it may outlive this object.
    HMODULE loader_ = nullptr;
    bool loader_tried_ = false;
    // Completions that arrive after this object is gone find it cleared.
    std::shared_ptr<shared_environment*> self_;
};

// The process's shared environment (no-main-window mode as ZELKOR_NO_MAIN_WINDOW says).
shared_environment& secondary_environment();

// Asks the process's shared environment for a controller on `parent`.
bool request_secondary_controller(HWND parent, controller_handler* handler);

} // namespace webview::detail
