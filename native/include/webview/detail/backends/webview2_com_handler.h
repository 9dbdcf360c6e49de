// COM callbacks of the main window's browser control: environment and
// controller creation (with the bounded retry loop) and page messages; and the
// completion of a document-script registration.
// All of them are invoked on the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/com_ptr.h"
#include "common/event_subscription.h"
#include "webview/detail/backends/webview2_abi.h"

namespace webview::detail {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

class webview2_com_handler final
    : public com_object<webview2_com_handler,
                        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                        ICoreWebView2WebMessageReceivedEventHandler> {
  public:
    static constexpr int max_attempts = 60;
    static constexpr DWORD retry_delay_ms = 200;

    using message_fn = std::function<void(const std::string&)>;
    // Called once: with the controller and webview, or with neither.
    using completion_fn = std::function<void(ICoreWebView2Controller*, ICoreWebView2*)>;
    using attempt_fn = std::function<HRESULT(webview2_com_handler*)>;

    webview2_com_handler(HWND parent, message_fn on_message, completion_fn on_complete,
                         attempt_fn attempt);

    // Runs attempts until one starts creation or all are used up.
    void try_create_environment();
    // The engine is going away: later callbacks do nothing.
    void detach() noexcept;
    int attempts_made() const noexcept { return attempts_; }

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* env) override;
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) override;
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2WebMessageReceivedEventArgs* args) override;

  private:
    void complete(ICoreWebView2Controller* controller, ICoreWebView2* webview);

    HWND parent_;
    message_fn on_message_;
    completion_fn on_complete_;
    attempt_fn attempt_;
    int attempts_ = 0;
    using webview_subscription = zelkor::EventSubscription<ICoreWebView2, EventRegistrationToken>;
    webview_subscription message_subscription_;
};

class webview2_user_script_added_handler final
    : public com_object<webview2_user_script_added_handler,
                        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> {
  public:
    // Shared with the waiting registration, which may have stopped waiting.
    struct outcome {
        bool done = false;
        std::wstring id;
    };
    explicit webview2_user_script_added_handler(std::shared_ptr<outcome> out)
        : out_(std::move(out)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR id) override;

  private:
    std::shared_ptr<outcome> out_;
};

} // namespace webview::detail
