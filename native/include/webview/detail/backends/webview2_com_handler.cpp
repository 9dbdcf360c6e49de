#include "webview/detail/backends/webview2_com_handler.h"

#include "common/co_string.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "webview/detail/backends/runtime_discovery.h"
#include "webview/detail/page_messages.h"
#include "common/utf8.h"

namespace webview::detail {

namespace {

// HRESULT_FROM_WIN32(ERROR_INVALID_STATE): creation is already under way.
constexpr HRESULT invalid_state = static_cast<HRESULT>(0x8007139F);

} // namespace

webview2_com_handler::webview2_com_handler(HWND parent, message_fn on_message,
                                           completion_fn on_complete, attempt_fn attempt)
    : parent_(parent), on_message_(std::move(on_message)), on_complete_(std::move(on_complete)),
      attempt_(std::move(attempt)) {}

// attempts_ is never reset, so retries started from the callbacks draw on the same budget: after 3
// attempts, 57 remain. Sleep blocks the calling thread, up to 60 x 200 ms = 12 s in total.
void webview2_com_handler::try_create_environment() {
    while (attempt_ && attempts_ < max_attempts) {
        ++attempts_;
        const HRESULT hr = attempt_(this);
        // invalid_state counts as started: a callback from the creation already running is
        // expected to finish the job, so completion is not reported here.
        if (SUCCEEDED(hr) || hr == invalid_state) return;
        // A client library that cannot create never will: no use waiting.
        if (hr == missing_creation_export) break;
        Sleep(retry_delay_ms);
    }
    complete(nullptr, nullptr);
}

void webview2_com_handler::detach() noexcept {
    message_subscription_.reset();
    on_message_ = nullptr;
    on_complete_ = nullptr;
    attempt_ = nullptr;
}

// Empties on_complete_ before calling it, so a nested or repeated completion does nothing.
void webview2_com_handler::complete(ICoreWebView2Controller* controller, ICoreWebView2* webview) {
    if (auto done = std::exchange(on_complete_, nullptr)) done(controller, webview);
}

HRESULT STDMETHODCALLTYPE webview2_com_handler::Invoke(HRESULT result,
                                                       ICoreWebView2Environment* env) {
    try {
        if (!on_complete_) return S_OK;
        // The order matters: env is used only after the result and null checks. On success the
        // controller overload takes over.
        if (zelkor::check_hr(result, "creating the WebView2 environment") && env &&
            zelkor::check_hr(env->CreateCoreWebView2Controller(parent_, this),
                             "starting the main browser control"))
            return S_OK;
        try_create_environment();
    } catch (...) {
        zelkor::log_exception("completing the WebView2 environment");
        complete(nullptr, nullptr);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE webview2_com_handler::Invoke(HRESULT result,
                                                       ICoreWebView2Controller* controller) {
    try {
        if (!on_complete_) return S_OK;
        if (FAILED(result) || controller == nullptr) {
            // The parent window is gone, or creation is already under way.
            if (result == E_ABORT || result == invalid_state) return S_OK;
            try_create_environment();
            return S_OK;
        }
        com_ptr<ICoreWebView2> webview;
        zelkor::check_hr(controller->get_CoreWebView2(webview.put()), "getting the main webview");
        // Subscribes before reporting completion, so messages are already wired up when the host
        // starts using the webview.
        if (webview)
            message_subscription_ = zelkor::subscribe(
                webview.get(), &ICoreWebView2::add_WebMessageReceived,
                &ICoreWebView2::remove_WebMessageReceived, this, "subscribing to page messages");
        complete(controller, webview.get());
    } catch (...) {
        zelkor::log_exception("completing the main browser control");
        // Has no effect if the exception came out of the completion callback itself, which was
        // already taken.
        complete(nullptr, nullptr);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE
webview2_com_handler::Invoke(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
    zelkor::guarded("handling a page message", [&] {
        if (!on_message_ || args == nullptr) return;
        const auto message = zelkor::take_co_wstring([&](LPWSTR* out) {
            const HRESULT hr = args->TryGetWebMessageAsString(out);
            zelkor::check_hr(hr, "reading a page message");
            return hr;
        });
        if (!message) return;
        std::string text = zelkor::to_utf8(*message);
        std::wstring source = zelkor::take_co_wstring([&](LPWSTR* out) {
                                  const HRESULT hr = args->get_Source(out);
                                  zelkor::check_hr(hr, "reading a page message's source");
                                  return hr;
                              }).value_or(L"");
        page_messages().push(text, std::move(source));
        on_message_(text);
    });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE webview2_user_script_added_handler::Invoke(HRESULT result, LPCWSTR id) {
    zelkor::guarded("keeping a document script's id", [&] {
        if (zelkor::check_hr(result, "registering a document script") && id) out_->id = id;
    });
    out_->done = true;
    return S_OK;
}

} // namespace webview::detail
