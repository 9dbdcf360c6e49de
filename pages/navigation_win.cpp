/*
 * Connects WebView2 page events to one process-wide navigation policy and carries out the policy's
 * effects. install_handlers registers the NAVR and RELOAD commands and the secondary-window hooks;
 * attach_page_handlers then subscribes five small COM handlers to a webview, each passing its
 * window id and plain values to policy(). Effects go the other way: win_effects finds the webview
 * afresh through the host engine or the window registry, not through the subscription map. That
 * map exists to undo the subscriptions when a window is forgotten or attached again.
 */
#include "pages/navigation_win.h"

#include <shellapi.h>

#include <map>
#include <optional>

#include "launcher/host_state.h"
#include "pages/navigation_policy.h"
#include "webview/api.h"
#include "common/com_ptr.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "common/utf8.h"
#include "windows/secondary_windows.h"
#include "windows/window_state.h"

namespace zelkor::pages {
namespace {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

// Takes over a string that a WebView2 getter allocated and frees it with CoTaskMemFree, even when
// the call failed. The caller must not use the pointer afterwards.
std::string take_string(HRESULT hr, LPWSTR text) {
    std::string copy = SUCCEEDED(hr) && text ? to_utf8(text) : std::string();
    if (text) CoTaskMemFree(text);
    return copy;
}

// A null webview and a failed get_Source both give an empty string.
std::string source_of(ICoreWebView2* webview) {
    if (!webview) return {};
    LPWSTR raw = nullptr;
    const HRESULT hr = webview->get_Source(&raw);
    return take_string(hr, raw);
}

// Goes from the engine to its controller to the webview, and returns null if any step has nothing
// to give. It is looked up on each call, so no stale pointer is kept while the engine comes or
// goes.
com_ptr<ICoreWebView2> main_webview() {
    com_ptr<ICoreWebView2> result;
    if (!launcher::host().engine) return result;
    void* handle = nullptr;
    // The status isn't checked; handle starts as null, so the test below covers a call that sets
    // nothing. The controller is used as a borrowed pointer and not released here.
    webview::native_handle(launcher::host().engine, webview::handle_controller, &handle);
    if (auto* controller = static_cast<ICoreWebView2Controller*>(handle))
        controller->get_CoreWebView2(result.put());
    return result;
}

// An empty id and "main" both mean the main window. Other ids are looked up in the registry, and
// an unknown one gives a null pointer.
com_ptr<ICoreWebView2> webview_of(const std::string& window) {
    if (window.empty() || window == "main") return main_webview();
    if (const windows::SecRecord* record = windows::registry().find(window))
        return record->extra.webview;
    return {};
}

// Declared ahead because start_timer needs its address, while its body needs policy(), which in
// turn needs the complete win_effects.
void CALLBACK timer_fired(HWND, UINT, UINT_PTR id, DWORD) noexcept;

class win_effects final : public nav_effects {
  public:
    // Counts milliseconds from system start, so clock changes don't disturb the policy's time
    // differences.
    std::uint64_t now_ms() override { return GetTickCount64(); }
    // A null window makes the system choose a fresh id and ignore the 0 passed in. A return of 0
    // means no timer was started, as the interface says.
    timer_id start_timer(unsigned ms) override { return SetTimer(nullptr, 0, ms, timer_fired); }
    void kill_timer(timer_id id) override { KillTimer(nullptr, id); }
    void send(const std::string& line) override { wire::send_line(line); }
    void open_external(const std::string& url) override {
        ShellExecuteW(nullptr, L"open", to_utf16(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    bool has_webview(const std::string& window) override {
        return static_cast<bool>(webview_of(window));
    }
    // The lookup happens at the moment of re-issue, so a window that closed while its question was
    // open is skipped. A reload ignores the URL and repeats the webview's current page.
    void reissue(const std::string& window, const std::string& url, bool reload) override {
        const com_ptr<ICoreWebView2> webview = webview_of(window);
        if (!webview) return;
        if (reload)
            webview->Reload();
        else
            webview->Navigate(to_utf16(url).c_str());
    }
};

// Both objects are built on the first call. effects comes first because the policy keeps a
// reference to it; local statics are destroyed in reverse, so it also outlives the policy.
nav_policy& policy() {
    static win_effects effects;
    static nav_policy instance(effects);
    return instance;
}

void CALLBACK timer_fired(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    // Thread timers repeat, so the kill comes first to make this a one-shot. Even if the policy
    // throws, the timer won't fire again.
    KillTimer(nullptr, id);
    // Nothing may leave a noexcept callback, or the process would terminate, so exceptions end
    // here.
    try {
        policy().on_timer(id);
    } catch (...) {
    }
}

// Asks the policy whether a starting navigation has to be held back. An unreadable URL or an
// exception before the cancel leaves the navigation to go ahead.
class NavStartingHandler final
    : public com_object<NavStartingHandler, ICoreWebView2NavigationStartingEventHandler> {
  public:
    explicit NavStartingHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2NavigationStartingEventArgs* args) override {
        try {
            if (!args) return S_OK;
            LPWSTR raw = nullptr;
            const HRESULT hr = args->get_Uri(&raw);
            if (FAILED(hr) || !raw) {
                if (raw) CoTaskMemFree(raw);
                return S_OK;
            }
            const std::string url = take_string(hr, raw);
            UINT64 nav_id = 0;
            args->get_NavigationId(&nav_id);
            nav_kind kind = nav_kind::new_document;
            com_ptr<ICoreWebView2NavigationStartingEventArgs3> args3;
            // Only Args3 can tell the navigation kind. If the query fails args3 stays null, and
            // the navigation is treated as a new document.
            args->QueryInterface(IID_ICoreWebView2NavigationStartingEventArgs3,
                                 reinterpret_cast<void**>(args3.put()));
            COREWEBVIEW2_NAVIGATION_KIND raw_kind = COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
            if (args3 && SUCCEEDED(args3->get_NavigationKind(&raw_kind))) {
                if (raw_kind == COREWEBVIEW2_NAVIGATION_KIND_RELOAD) kind = nav_kind::reload;
                if (raw_kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD)
                    kind = nav_kind::back_or_forward;
            }
            // WebView2 looks at the cancel flag when the handler returns, so the policy has to
            // decide within this call. A cancelled navigation can come back later through reissue.
            if (policy().on_starting(id_, url, nav_id, kind)) args->put_Cancel(TRUE);
        } catch (...) {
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
            // Comes before the URL is read, so that the early return below and an exception in the
            // policy both leave the launch cancelled.
            args->put_Cancel(TRUE);
            LPWSTR raw = nullptr;
            const HRESULT hr = args->get_Uri(&raw);
            if (FAILED(hr) || !raw) {
                if (raw) CoTaskMemFree(raw);
                return S_OK;
            }
            policy().on_external_scheme(id_, take_string(hr, raw));
        } catch (...) {
        }
        return S_OK;
    }

  private:
    std::string id_;
};

// Reports the sender's source at the time of the event; the arguments carry nothing that is used
// here.
class ContentLoadingHandler final
    : public com_object<ContentLoadingHandler, ICoreWebView2ContentLoadingEventHandler> {
  public:
    explicit ContentLoadingHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2ContentLoadingEventArgs*) override {
        try {
            policy().on_content_loading(id_, source_of(sender));
        } catch (...) {
        }
        return S_OK;
    }

  private:
    std::string id_;
};

// Reports the end of a navigation, with the id that lets the policy match it to the one it saw
// starting.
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
            // A successful load leaves the status at zero. A failed one whose status can't be read
            // is passed as 0, WebView2's value for an unknown error.
            if (!success && FAILED(args->get_WebErrorStatus(&status)))
                status = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(0);
            policy().on_completed(id_, nav_id, success != FALSE, static_cast<int>(status),
                                  success ? source_of(sender) : std::string());
        } catch (...) {
        }
        return S_OK;
    }

  private:
    std::string id_;
};

// Makes no difference between renderer, GPU or browser process failures: the arguments are not
// looked at.
class ProcessFailedHandler final
    : public com_object<ProcessFailedHandler, ICoreWebView2ProcessFailedEventHandler> {
  public:
    explicit ProcessFailedHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2ProcessFailedEventArgs*) override {
        try {
            policy().on_process_failed(id_, source_of(sender));
        } catch (...) {
        }
        return S_OK;
    }

  private:
    std::string id_;
};

// One window's subscriptions; removing them undoes the attach.
struct subscriptions {
    com_ptr<ICoreWebView2> webview;
    // A token is present only if its add call succeeded, so the destructor removes exactly what
    // was added.
    std::optional<EventRegistrationToken> starting, loading, completed, failed;
    // Kept beside webview because the external-scheme handler has to be removed through this newer
    // interface.
    com_ptr<ICoreWebView2_18> webview18;
    std::optional<EventRegistrationToken> external;

    subscriptions() = default;
    // A copy would hold the same tokens and remove them a second time. The map builds its entries
    // in place, so it needs no copy.
    subscriptions(const subscriptions&) = delete;
    subscriptions& operator=(const subscriptions&) = delete;
    // The body runs before the members are released, so both interface pointers are still valid
    // for the remove calls.
    ~subscriptions() {
        if (webview) {
            if (starting) webview->remove_NavigationStarting(*starting);
            if (loading) webview->remove_ContentLoading(*loading);
            if (completed) webview->remove_NavigationCompleted(*completed);
            if (failed) webview->remove_ProcessFailed(*failed);
        }
        if (webview18 && external) webview18->remove_LaunchingExternalUriScheme(*external);
    }
};

std::map<std::string, subscriptions>& all_subscriptions() {
    // Never destroyed: at exit the webviews may already be gone.
    static auto* map = new std::map<std::string, subscriptions>;
    return *map;
}

// Add is a callable that makes one add_ call with the token it is given. A failure yields nullopt
// and doesn't stop the other events from being subscribed.
template <class Add> std::optional<EventRegistrationToken> subscribe(Add add) {
    EventRegistrationToken token{};
    if (SUCCEEDED(add(&token))) return token;
    return std::nullopt;
}

// reply_id names the question being answered and text holds the decision, which the policy parses.
void navr_handler(webview::detail::engine_base*, wire::command_args& args) {
    policy().answer(args.reply_id, args.text);
}

// Reloads the main page if there is one, otherwise the page of each registered window that has a
// webview. The reloads raise NavigationStarting and so reach the policy as well.
void reload_handler(webview::detail::engine_base*, wire::command_args&) {
    if (const com_ptr<ICoreWebView2> main = main_webview()) {
        main->Reload();
        return;
    }
    for (auto& [id, record] : windows::registry())
        if (record.extra.webview) record.extra.webview->Reload();
}

} // namespace

void install_handlers() {
    wire::set_ui_handler(wire::command_id::navr, navr_handler);
    wire::set_ui_handler(wire::command_id::reload, reload_handler);
    windows::secondary_hooks().attach_page_handlers = attach_page_handlers;
    windows::secondary_hooks().forget_page_state = forget_page_window;
}

// Subscribes a window's webview to the page events; the controller isn't needed. Nothing is
// attached for a null webview, and earlier subscriptions under that id then stay as they are.
void attach_page_handlers(const std::string& id, ICoreWebView2Controller*, ICoreWebView2* webview) {
    if (!webview) return;
    auto& map = all_subscriptions();
    // Must come before map[id]: destroying the old entry removes its handlers, so a second attach
    // doesn't leave two sets reporting the same events.
    map.erase(id);
    subscriptions& subs = map[id];
    subs.webview = com_ptr<ICoreWebView2>::share(webview);
    // The lambda runs inside subscribe, so capturing by reference is fine. The webview takes its
    // own reference to the handler, which outlives the temporary from make_com.
    subs.starting = subscribe([&](EventRegistrationToken* t) {
        return webview->add_NavigationStarting(make_com<NavStartingHandler>(id).get(), t);
    });
    subs.loading = subscribe([&](EventRegistrationToken* t) {
        return webview->add_ContentLoading(make_com<ContentLoadingHandler>(id).get(), t);
    });
    subs.completed = subscribe([&](EventRegistrationToken* t) {
        return webview->add_NavigationCompleted(make_com<NavCompletedHandler>(id).get(), t);
    });
    subs.failed = subscribe([&](EventRegistrationToken* t) {
        return webview->add_ProcessFailed(make_com<ProcessFailedHandler>(id).get(), t);
    });
    // If the runtime lacks this interface, webview18 stays null and the external-scheme event is
    // left unsubscribed, while the four handlers above still work.
    webview->QueryInterface(IID_ICoreWebView2_18, reinterpret_cast<void**>(subs.webview18.put()));
    if (subs.webview18)
        subs.external = subscribe([&](EventRegistrationToken* t) {
            return subs.webview18->add_LaunchingExternalUriScheme(
                make_com<ExternalSchemeHandler>(id).get(), t);
        });
}

// Handlers go first, so no later event for this id can bring state back into the policy after it
// has forgotten the window. An unknown id erases nothing.
void forget_page_window(const std::string& id) {
    all_subscriptions().erase(id);
    policy().forget_window(id);
}

} // namespace zelkor::pages
