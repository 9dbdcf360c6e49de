/*
 * Connects WebView2 page events to the navigation policy and carries out what the policy asks for
 * in return. Attaching a window fills a slot with its webview and event subscriptions; the
 * handlers turn COM arguments into plain strings, numbers and enums and pass them to the policy
 * with the window id. The policy acts back through WinEffects, which looks webviews up in those
 * same slots, so a window without a slot can't be navigated. Timer ticks take a separate way in,
 * through a global pointer that is set while the area lives. NAVR answers and RELOAD arrive as
 * wire commands.
 */
#include "pages/navigation/navigation_win.h"

#include <optional>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "common/shell_open.h"
#include "common/utf8.h"
#include "host/webview_slots.h"
#include "pages/navigation/navigation_policy.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::pages {
namespace {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

// A null webview and a failed read both come back as an empty string, so callers can't tell them
// apart from an empty source.
std::string source_of(ICoreWebView2* webview) {
    if (!webview) return {};
    return read_co_string(webview, &ICoreWebView2::get_Source).value_or("");
}

// One window's subscriptions; dropping them undoes the attach.
struct PageSubscriptions {
    // Declared first so that it is destroyed last: the subscriptions below are dropped while this
    // reference still holds the webview.
    com_ptr<ICoreWebView2> webview;
    EventSubscription<ICoreWebView2, EventRegistrationToken> starting, loading, completed, failed;
    // Typed on ICoreWebView2_18 because the external-scheme event belongs to that interface, not
    // to the base one. It stays empty when the query in attach fails.
    EventSubscription<ICoreWebView2_18, EventRegistrationToken> external;
};

// The policy's thread timers and their procedure: a timer without a window
// hands its procedure nothing but its id, so the procedure finds the policy
// here. Set while the area lives; UI thread only, as the timers are.
NavPolicy* g_timer_policy = nullptr;

// Windows calls this from the thread's message dispatch. It is noexcept, so an exception getting
// out would end the process; the policy call therefore runs inside guarded.
void CALLBACK timer_fired(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    // SetTimer timers repeat until killed. Killing first gives the policy the one-shot timer it
    // expects; without this a 400 ms reply timer would tick again every 400 ms.
    KillTimer(nullptr, id);
    guarded("navigation event", [&] {
        // Null once the area is destroyed, so a tick dispatched after that kills its timer and
        // does nothing more.
        if (g_timer_policy) g_timer_policy->on_timer(id);
    });
}

// Holds the slots by reference and keeps no webview of its own, so each call sees the windows as
// they are at that moment.
class WinEffects final : public NavEffects {
  public:
    explicit WinEffects(host::WebviewSlots<PageSubscriptions>& pages) : pages_(pages) {}
    // Milliseconds since system start, unaffected by clock changes: fit for measuring ages such as
    // a token's 10000 ms lifetime, not for wall-clock time.
    std::uint64_t now_ms() override { return GetTickCount64(); }
    // With a null window the id argument is ignored and the system picks a new id. SetTimer
    // returns 0 on failure, which is the value the interface promises for that case. Ticks need a
    // message loop on the calling thread.
    TimerId start_timer(unsigned ms) override { return SetTimer(nullptr, 0, ms, timer_fired); }
    void kill_timer(TimerId id) override { KillTimer(nullptr, id); }
    void send(const std::string& line) override { wire::send_line(line); }
    void open_external(const std::string& url) override { open_with_shell(url); }
    bool has_webview(const std::string& window) override {
        return static_cast<bool>(webview_of(window));
    }
    // The window may have closed since the policy put its question, in which case this does
    // nothing. The local reference keeps the webview alive through the call, and the URL is unused
    // for a reload.
    void reissue(const std::string& window, const std::string& url, bool reload) override {
        const com_ptr<ICoreWebView2> webview = webview_of(window);
        if (!webview) return;
        if (reload)
            webview->Reload();
        else
            webview->Navigate(to_utf16(url).c_str());
    }

    // An empty id means the main window. The result carries its own reference and is null when the
    // window has no slot.
    com_ptr<ICoreWebView2> webview_of(const std::string& window) {
        const PageSubscriptions* found =
            pages_.find(window.empty() ? std::string(wire::kMainWindowId) : window);
        return found ? found->webview : com_ptr<ICoreWebView2>();
    }

  private:
    host::WebviewSlots<PageSubscriptions>& pages_;
};

// The area serves until the process ends (the area list is never destroyed),
// so its subscriptions are never removed from a webview that may already be
// gone at exit; the handlers it makes hold it by reference.
class PagesArea final : public host::Area {
  public:
    // Each member is built on the one before it. The callbacks registered here capture this, so
    // the area has to stay alive for as long as they can be called.
    explicit PagesArea(host::Context& context)
        : pages_(context.seams), effects_(pages_), policy_(effects_) {
        // Set before the callbacks are registered, so the policy can be reached by the time an
        // event can make it start a timer.
        g_timer_policy = &policy_;
        wire::set_ui_handler(wire::CommandId::navr, [this](wire::CommandArgs& args) {
            policy_.answer(args.reply_id, args.text);
        });
        wire::set_ui_handler(wire::CommandId::reload,
                             [this](wire::CommandArgs&) { reload_pages(); });
        context.seams.on_webview_ready(
            [this](const host::WebviewReady& ready) { attach(ready.window_id, ready.webview); });
        // The slots drop the window's subscriptions on their own.
        context.seams.on_webview_gone([this](const std::string& id) { policy_.forget_window(id); });
    }
    ~PagesArea() override { g_timer_policy = nullptr; }

    NavPolicy& policy() { return policy_; }

  private:
    // Subscribes the window's webview to the lifecycle events.
    void attach(const std::string& id, ICoreWebView2* webview);
    // RELOAD: the main window's page, or without one every other window's.
    void reload_pages();

    // The order of these three matters: effects_ refers to pages_ and policy_ to effects_.
    // Destruction runs in reverse, so neither reference outlives its target.
    host::WebviewSlots<PageSubscriptions> pages_;
    WinEffects effects_;
    NavPolicy policy_;
};

// What every lifecycle handler holds: the area, which outlives its
// subscriptions, and the window it serves.
template <class Handler, class Interface>
class PageHandler : public com_object<Handler, Interface> {
  public:
    // The id is stored by value because the handler lives on after the attach call that supplied
    // it.
    PageHandler(PagesArea& area, std::string id) : area_(area), id_(std::move(id)) {}

  protected:
    NavPolicy& policy() const { return area_.policy(); }
    const std::string& id() const { return id_; }

  private:
    PagesArea& area_;
    std::string id_;
};

// Puts a starting navigation to the policy and cancels it if told to. When the URL can't be read
// the policy isn't asked and the navigation goes ahead.
class NavStartingHandler final
    : public PageHandler<NavStartingHandler, ICoreWebView2NavigationStartingEventHandler> {
  public:
    using PageHandler::PageHandler;
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2NavigationStartingEventArgs* args) override {
        guarded("navigation event", [&] {
            if (!args) return;
            const std::optional<std::string> url =
                read_co_string(args, &ICoreWebView2NavigationStartingEventArgs::get_Uri);
            if (!url) return;
            UINT64 nav_id = 0;
            args->get_NavigationId(&nav_id);
            NavKind kind = NavKind::new_document;
            com_ptr<ICoreWebView2NavigationStartingEventArgs3> args3;
            // The navigation kind needs the Args3 interface. Where that is missing, or the read
            // fails, the navigation counts as a new document.
            args->QueryInterface(IID_ICoreWebView2NavigationStartingEventArgs3,
                                 reinterpret_cast<void**>(args3.put()));
            COREWEBVIEW2_NAVIGATION_KIND raw_kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
            if (args3 && SUCCEEDED(args3->get_NavigationKind(&raw_kind))) {
                if (raw_kind == COREWEBVIEW2_NAVIGATION_KIND_RELOAD) kind = NavKind::reload;
                if (raw_kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD)
                    kind = NavKind::back_or_forward;
            }
            // The cancel has to be set before Invoke returns, so on_starting must decide at once;
            // an answer that comes later can only lead to a fresh navigation through reissue.
            if (policy().on_starting(id(), *url, nav_id, kind)) args->put_Cancel(TRUE);
        });
        return S_OK;
    }
};

class ExternalSchemeHandler final
    : public PageHandler<ExternalSchemeHandler,
                         ICoreWebView2LaunchingExternalUriSchemeEventHandler> {
  public:
    using PageHandler::PageHandler;
    HRESULT STDMETHODCALLTYPE
    Invoke(ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) override {
        guarded("navigation event", [&] {
            if (!args) return;
            // Cancelled before the URL is read, so the launch by the webview is stopped even if
            // that read fails or the policy throws.
            args->put_Cancel(TRUE);
            if (const std::optional<std::string> url = read_co_string(
                    args, &ICoreWebView2LaunchingExternalUriSchemeEventArgs::get_Uri))
                policy().on_external_scheme(id(), *url);
        });
        return S_OK;
    }
};

// The event arguments are ignored; the page's address comes from the sender's current source.
class ContentLoadingHandler final
    : public PageHandler<ContentLoadingHandler, ICoreWebView2ContentLoadingEventHandler> {
  public:
    using PageHandler::PageHandler;
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2ContentLoadingEventArgs*) override {
        guarded("navigation event", [&] { policy().on_content_loading(id(), source_of(sender)); });
        return S_OK;
    }
};

class NavCompletedHandler final
    : public PageHandler<NavCompletedHandler, ICoreWebView2NavigationCompletedEventHandler> {
  public:
    using PageHandler::PageHandler;
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2NavigationCompletedEventArgs* args) override {
        guarded("navigation event", [&] {
            if (!args) return;
            UINT64 nav_id = 0;
            args->get_NavigationId(&nav_id);
            BOOL success = FALSE;
            args->get_IsSuccess(&success);
            COREWEBVIEW2_WEB_ERROR_STATUS status{};
            // The status is read for failed loads only. If even that read fails, 0 is passed,
            // which WebView2 defines as the unknown error.
            if (!success && FAILED(args->get_WebErrorStatus(&status)))
                status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(0);
            // The source goes along only on success; a failed load passes an empty string and is
            // identified by its navigation id.
            policy().on_completed(id(), nav_id, success != FALSE, static_cast<int>(status),
                                  success ? source_of(sender) : std::string());
        });
        return S_OK;
    }
};

// The arguments are ignored, so every kind of process failure reaches the policy in the same form.
class ProcessFailedHandler final
    : public PageHandler<ProcessFailedHandler, ICoreWebView2ProcessFailedEventHandler> {
  public:
    using PageHandler::PageHandler;
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2ProcessFailedEventArgs*) override {
        guarded("navigation event", [&] { policy().on_process_failed(id(), source_of(sender)); });
        return S_OK;
    }
};

void PagesArea::attach(const std::string& id, ICoreWebView2* webview) {
    if (!webview) return;
    // Ends any earlier subscriptions under this id before new ones are made, so attaching a window
    // twice doesn't report its events twice.
    pages_.erase(id);
    PageSubscriptions& subs = pages_[id];
    subs.webview = com_ptr<ICoreWebView2>::share(webview);
    // The temporary reference from make_com ends with this statement; after that the webview's own
    // reference keeps the handler alive. The same holds for the subscriptions below.
    subs.starting = subscribe(
        webview, &ICoreWebView2::add_NavigationStarting, &ICoreWebView2::remove_NavigationStarting,
        make_com<NavStartingHandler>(*this, id).get(), "add_NavigationStarting");
    subs.loading = subscribe(
        webview, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
        make_com<ContentLoadingHandler>(*this, id).get(), "add_ContentLoading");
    subs.completed =
        subscribe(webview, &ICoreWebView2::add_NavigationCompleted,
                  &ICoreWebView2::remove_NavigationCompleted,
                  make_com<NavCompletedHandler>(*this, id).get(), "add_NavigationCompleted");
    subs.failed =
        subscribe(webview, &ICoreWebView2::add_ProcessFailed, &ICoreWebView2::remove_ProcessFailed,
                  make_com<ProcessFailedHandler>(*this, id).get(), "add_ProcessFailed");
    // Older runtimes lack external-scheme launches; their pages simply never ask.
    if (auto webview18 = subs.webview.query<ICoreWebView2_18>(IID_ICoreWebView2_18))
        subs.external = subscribe(
            webview18.get(), &ICoreWebView2_18::add_LaunchingExternalUriScheme,
            &ICoreWebView2_18::remove_LaunchingExternalUriScheme,
            make_com<ExternalSchemeHandler>(*this, id).get(), "add_LaunchingExternalUriScheme");
}

// With windows main, a and b, only main is reloaded; if main has no webview, a and b both are.
// These reloads raise NavigationStarting too, so they pass through the policy like others.
void PagesArea::reload_pages() {
    if (const com_ptr<ICoreWebView2> main = effects_.webview_of(std::string(wire::kMainWindowId))) {
        check_hr(main->Reload(), "Reload");
        return;
    }
    for (auto& [id, subs] : pages_)
        if (subs.webview) check_hr(subs.webview->Reload(), "Reload");
}

} // namespace

// Constructing the area does all the registration. The caller must keep the result, since the
// registered callbacks point into it.
std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<PagesArea>(context);
}

} // namespace zelkor::pages
