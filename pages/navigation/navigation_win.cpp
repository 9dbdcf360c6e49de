#include "pages/navigation/navigation_win.h"

#include <map>
#include <optional>

#include "pages/navigation/navigation_policy.h"
#include "common/co_string.h"
#include "common/diagnostics.h"
#include "common/shell_open.h"
#include "common/event_subscription.h"
#include "wire/wire_text.h"
#include "common/com_ptr.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "common/utf8.h"

namespace zelkor::pages {
namespace {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

std::string source_of(ICoreWebView2* webview) {
    if (!webview) return {};
    return read_co_string(webview, &ICoreWebView2::get_Source).value_or("");
}

com_ptr<ICoreWebView2> webview_of(const std::string& window);

void CALLBACK timer_fired(HWND, UINT, UINT_PTR id, DWORD) noexcept;

class WinEffects final : public NavEffects {
  public:
    std::uint64_t now_ms() override { return GetTickCount64(); }
    TimerId start_timer(unsigned ms) override { return SetTimer(nullptr, 0, ms, timer_fired); }
    void kill_timer(TimerId id) override { KillTimer(nullptr, id); }
    void send(const std::string& line) override { wire::send_line(line); }
    void open_external(const std::string& url) override { open_with_shell(url); }
    bool has_webview(const std::string& window) override {
        return static_cast<bool>(webview_of(window));
    }
    void reissue(const std::string& window, const std::string& url, bool reload) override {
        const com_ptr<ICoreWebView2> webview = webview_of(window);
        if (!webview) return;
        if (reload)
            webview->Reload();
        else
            webview->Navigate(to_utf16(url).c_str());
    }
};

NavPolicy& policy() {
    static WinEffects effects;
    static NavPolicy instance(effects);
    return instance;
}

void CALLBACK timer_fired(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    KillTimer(nullptr, id);
    try {
        policy().on_timer(id);
    } catch (...) {
        log_exception("navigation event");
    }
}

class NavStartingHandler final
    : public com_object<NavStartingHandler, ICoreWebView2NavigationStartingEventHandler> {
  public:
    explicit NavStartingHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2NavigationStartingEventArgs* args) override {
        try {
            if (!args) return S_OK;
            const std::optional<std::string> url =
                read_co_string(args, &ICoreWebView2NavigationStartingEventArgs::get_Uri);
            if (!url) return S_OK;
            UINT64 nav_id = 0;
            args->get_NavigationId(&nav_id);
            NavKind kind = NavKind::new_document;
            com_ptr<ICoreWebView2NavigationStartingEventArgs3> args3;
            args->QueryInterface(IID_ICoreWebView2NavigationStartingEventArgs3,
                                 reinterpret_cast<void**>(args3.put()));
            COREWEBVIEW2_NAVIGATION_KIND raw_kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
            if (args3 && SUCCEEDED(args3->get_NavigationKind(&raw_kind))) {
                if (raw_kind == COREWEBVIEW2_NAVIGATION_KIND_RELOAD) kind = NavKind::reload;
                if (raw_kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD)
                    kind = NavKind::back_or_forward;
            }
            if (policy().on_starting(id_, *url, nav_id, kind)) args->put_Cancel(TRUE);
        } catch (...) {
            log_exception("navigation event");
        }
        return S_OK;
    }

  private:
    std::string id_;
};

class ExternalSchemeHandler final
    : public com_object<ExternalSchemeHandler,
                        ICoreWebView2LaunchingExternalUriSchemeEventHandler> {
  public:
    explicit ExternalSchemeHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE
    Invoke(ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) override {
        try {
            if (!args) return S_OK;
            args->put_Cancel(TRUE);
            if (const std::optional<std::string> url = read_co_string(
                    args, &ICoreWebView2LaunchingExternalUriSchemeEventArgs::get_Uri))
                policy().on_external_scheme(id_, *url);
        } catch (...) {
            log_exception("navigation event");
        }
        return S_OK;
    }

  private:
    std::string id_;
};

class ContentLoadingHandler final
    : public com_object<ContentLoadingHandler, ICoreWebView2ContentLoadingEventHandler> {
  public:
    explicit ContentLoadingHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2ContentLoadingEventArgs*) override {
        try {
            policy().on_content_loading(id_, source_of(sender));
        } catch (...) {
            log_exception("navigation event");
        }
        return S_OK;
    }

  private:
    std::string id_;
};

class NavCompletedHandler final
    : public com_object<NavCompletedHandler, ICoreWebView2NavigationCompletedEventHandler> {
  public:
    explicit NavCompletedHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2NavigationCompletedEventArgs* args) override {
        try {
            if (!args) return S_OK;
            UINT64 nav_id = 0;
            args->get_NavigationId(&nav_id);
            BOOL success = FALSE;
            args->get_IsSuccess(&success);
            COREWEBVIEW2_WEB_ERROR_STATUS status{};
            if (!success && FAILED(args->get_WebErrorStatus(&status)))
                status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(0);
            policy().on_completed(id_, nav_id, success != FALSE, static_cast<int>(status),
                                  success ? source_of(sender) : std::string());
        } catch (...) {
            log_exception("navigation event");
        }
        return S_OK;
    }

  private:
    std::string id_;
};

class ProcessFailedHandler final
    : public com_object<ProcessFailedHandler, ICoreWebView2ProcessFailedEventHandler> {
  public:
    explicit ProcessFailedHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2ProcessFailedEventArgs*) override {
        try {
            policy().on_process_failed(id_, source_of(sender));
        } catch (...) {
            log_exception("navigation event");
        }
        return S_OK;
    }

  private:
    std::string id_;
};

// One window's subscriptions; dropping them undoes the attach.
struct PageSubscriptions {
    com_ptr<ICoreWebView2> webview;
    EventSubscription<ICoreWebView2, EventRegistrationToken> starting, loading, completed, failed;
    EventSubscription<ICoreWebView2_18, EventRegistrationToken> external;
};

std::map<std::string, PageSubscriptions>& all_subscriptions() {
    // Never destroyed: at exit the webviews may already be gone.
    static auto* map = new std::map<std::string, PageSubscriptions>;
    return *map;
}

com_ptr<ICoreWebView2> webview_of(const std::string& window) {
    const auto& map = all_subscriptions();
    const auto found = map.find(window.empty() ? std::string(wire::kMainWindowId) : window);
    return found == map.end() ? com_ptr<ICoreWebView2>() : found->second.webview;
}

void navr_handler(wire::CommandArgs& args) {
    policy().answer(args.reply_id, args.text);
}

// The main window's page, or without one every other window's.
void reload_handler(wire::CommandArgs&) {
    if (const com_ptr<ICoreWebView2> main = webview_of(std::string(wire::kMainWindowId))) {
        check_hr(main->Reload(), "Reload");
        return;
    }
    for (auto& [id, subs] : all_subscriptions())
        if (subs.webview) check_hr(subs.webview->Reload(), "Reload");
}

} // namespace

void install(host::Context& context) {
    wire::set_ui_handler(wire::CommandId::navr, navr_handler);
    wire::set_ui_handler(wire::CommandId::reload, reload_handler);
    context.seams.on_webview_ready([](const host::WebviewReady& ready) {
        attach_page_handlers(ready.window_id, ready.controller, ready.webview);
    });
    context.seams.on_webview_gone(forget_page_window);
}

void attach_page_handlers(const std::string& id, ICoreWebView2Controller*, ICoreWebView2* webview) {
    if (!webview) return;
    auto& map = all_subscriptions();
    map.erase(id);
    PageSubscriptions& subs = map[id];
    subs.webview = com_ptr<ICoreWebView2>::share(webview);
    subs.starting = subscribe(webview, &ICoreWebView2::add_NavigationStarting,
                              &ICoreWebView2::remove_NavigationStarting,
                              make_com<NavStartingHandler>(id).get(), "add_NavigationStarting");
    subs.loading = subscribe(webview, &ICoreWebView2::add_ContentLoading,
                             &ICoreWebView2::remove_ContentLoading,
                             make_com<ContentLoadingHandler>(id).get(), "add_ContentLoading");
    subs.completed = subscribe(webview, &ICoreWebView2::add_NavigationCompleted,
                               &ICoreWebView2::remove_NavigationCompleted,
                               make_com<NavCompletedHandler>(id).get(), "add_NavigationCompleted");
    subs.failed =
        subscribe(webview, &ICoreWebView2::add_ProcessFailed, &ICoreWebView2::remove_ProcessFailed,
                  make_com<ProcessFailedHandler>(id).get(), "add_ProcessFailed");
    // Older runtimes lack external-scheme launches; their pages simply never ask.
    if (auto webview18 = subs.webview.query<ICoreWebView2_18>(IID_ICoreWebView2_18))
        subs.external =
            subscribe(webview18.get(), &ICoreWebView2_18::add_LaunchingExternalUriScheme,
                      &ICoreWebView2_18::remove_LaunchingExternalUriScheme,
                      make_com<ExternalSchemeHandler>(id).get(), "add_LaunchingExternalUriScheme");
}

void forget_page_window(const std::string& id) {
    all_subscriptions().erase(id);
    policy().forget_window(id);
}

} // namespace zelkor::pages
