#include "webview/detail/backends/shared_environment.h"

#include <cstdio>
#include <map>

#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/env_settings_win.h"
#include "webview/detail/backends/runtime_discovery.h"

namespace webview::detail {

class shared_environment::created_handler final
    : public com_object<created_handler,
                        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
  public:
    explicit created_handler(std::shared_ptr<shared_environment*> owner)
        : owner_(std::move(owner)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* env) override {
        zelkor::guarded("completing the shared WebView2 environment", [&] {
            if (shared_environment* owner = *owner_) owner->on_created(result, env);
        });
        return S_OK;
    }

  private:
    std::shared_ptr<shared_environment*> owner_;
};

namespace {

// Thread timers carry no context: each running retry timer maps to its owner.
std::map<UINT_PTR, shared_environment*>& retry_owners() {
    static std::map<UINT_PTR, shared_environment*> owners;
    return owners;
}

std::wstring shared_data_folder() {
    if (auto chosen = chosen_data_folder()) return *chosen;
    return app_data_folder().value_or(std::wstring());
}

} // namespace

shared_environment::shared_environment(bool no_main_window)
    : no_main_window_(no_main_window), self_(std::make_shared<shared_environment*>(this)) {}

// The cleared pointer covers a late completion, and the erased map entry covers a timer message
// already queued; either could otherwise reach a destroyed object.
shared_environment::~shared_environment() {
    *self_ = nullptr;
    if (retry_timer_) {
        KillTimer(nullptr, retry_timer_);
        retry_owners().erase(retry_timer_);
    }
}

void shared_environment::use_main_webview(ICoreWebView2* webview) {
    main_webview_ = com_ptr<ICoreWebView2>::share(webview);
}

bool shared_environment::request_controller(HWND parent, controller_handler* handler) {
    if (handler == nullptr) return false;
    // Asked for on first need and then kept. A failure leaves environment_ empty, so the next
    // request asks again.
    if (!environment_ && main_webview_) {
        com_ptr<ICoreWebView2_2> webview2;
        if (zelkor::check_hr(main_webview_.query(IID_ICoreWebView2_2, webview2),
                             "asking the main webview for its environment"))
            zelkor::check_hr(webview2->get_Environment(environment_.put()),
                             "getting the main webview's environment");
    }
    if (environment_)
        return zelkor::check_hr(environment_->CreateCoreWebView2Controller(parent, handler),
                                "starting a browser control");
    if (!no_main_window_) return false;

    pending_.push_back({parent, com_ptr<controller_handler>::share(handler)});
    // Requests made while creation runs only join the list. A new round starts with a full count
    // of attempts, even after an earlier round gave up.
    if (!creating_) {
        creating_ = true;
        failed_ = 0;
        start_creation();
    }
    return true;
}

void shared_environment::start_creation() {
    if (!loader_tried_) {
        loader_ = LoadLibraryW(L"WebView2Loader.dll");
        loader_tried_ = true;
    }
    const std::wstring folder = shared_data_folder();
    auto handler = make_com<created_handler>(self_);
    const HRESULT hr =
        start_environment(loader_, nullptr, folder.empty() ? nullptr : folder.c_str(),
                          environment_options(), handler.get());
    // Only a failure to start is seen here; a later one arrives through on_created.
    if (FAILED(hr)) failed_attempt(hr);
}

void shared_environment::on_created(HRESULT result, ICoreWebView2Environment* environment) {
    // Success without an object would leave nothing to create controllers from, so it counts as a
    // failed attempt.
    if (SUCCEEDED(result) && environment == nullptr) result = E_FAIL;
    if (FAILED(result)) {
        failed_attempt(result);
        return;
    }
    // Set before serve_pending, which drops the requests when there is no environment.
    environment_ = com_ptr<ICoreWebView2Environment>::share(environment);
    creating_ = false;
    serve_pending();
}

void shared_environment::failed_attempt(HRESULT result) {
    ++failed_;
    // A client library without the creation export cannot succeed later.
    if (failed_ < max_attempts && result != missing_creation_export) {
        retry_timer_ = SetTimer(nullptr, 0, retry_delay_ms, &on_retry_timer);
        if (retry_timer_) {
            retry_owners()[retry_timer_] = this;
            return;
        }
    }
    char message[160];
    std::snprintf(message, sizeof message,
                  "launcher: failed to create the WebView2 environment (0x%08lx; is the WebView2 "
                  "runtime installed?)\n",
                  static_cast<unsigned long>(result));
    zelkor::write_stderr(message);
    creating_ = false;
    serve_pending();
}

void CALLBACK shared_environment::on_retry_timer(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    // Windows timers repeat until killed, and each retry needs a single shot.
    KillTimer(nullptr, id);
    auto& owners = retry_owners();
    const auto found = owners.find(id);
    if (found == owners.end()) return;
    shared_environment* owner = found->second;
    // Forgotten before start_creation runs, as that may fail at once and record a new timer in the
    // map and in retry_timer_.
    owners.erase(found);
    owner->retry_timer_ = 0;
    try {
        owner->start_creation();
    } catch (...) {
        zelkor::log_exception("retrying the shared WebView2 environment");
        // Requests still in the list stay there; the next request starts a new round that serves
        // them too.
        owner->creating_ = false;
    }
}

void shared_environment::serve_pending() {
    // Taken out first, so a request queued during the loop cannot disturb the iteration.
    std::vector<pending_request> requests = std::exchange(pending_, {});
    for (auto& request : requests) {
        if (!environment_) continue;
        const bool current = check_ ? check_(request.parent, request.handler.get())
                                    : IsWindow(request.parent) != FALSE;
        if (current)
            zelkor::check_hr(
                environment_->CreateCoreWebView2Controller(request.parent, request.handler.get()),
                "starting a waiting browser control");
    }
}

// The object is never destroyed, so its destructor does not run at process exit. The mode is read
// once, on first use.
shared_environment& secondary_environment() {
    static shared_environment* environment =
        new shared_environment(zelkor::read_setting(zelkor::EnvId::no_main_window).has_value());
    return *environment;
}

bool request_secondary_controller(HWND parent, controller_handler* handler) {
    return secondary_environment().request_controller(parent, handler);
}

} // namespace webview::detail
