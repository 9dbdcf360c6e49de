#include "windows/popups/popups.h"

#include <map>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/shell_open.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "host/webview_slots.h"
#include "common/utf8.h"
#include "windows/popups/popup_policy.h"
#include "windows/screens_win.h"
#include "windows/secondary_windows.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::popups {
namespace {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

void CALLBACK answer_wait_over(HWND, UINT, UINT_PTR id, DWORD) noexcept;

class WinEffects final : public PopupEffects {
  public:
    TimerId start_timer(unsigned ms) override { return SetTimer(nullptr, 0, ms, answer_wait_over); }
    void kill_timer(TimerId id) override { KillTimer(nullptr, id); }
    void send(const std::string& line) override { wire::send_line(line); }
    void open_external(const std::string& url) override { open_with_shell(url); }
    void show_window(const std::string& popup_id) override {
        if (const windows::Record* record = windows::registry().find(popup_id)) {
            ShowWindow(record->window, SW_SHOW);
            SetForegroundWindow(record->window);
        }
    }
    void close_window(const std::string& popup_id) override {
        if (const windows::Record* record = windows::registry().find(popup_id))
            PostMessageW(record->window, WM_CLOSE, 0, 0);
    }
};

class PopupsArea;

// A thread timer's callback gets nothing but its id: it finds the queries of
// the installed area here.
PopupsArea* g_installed = nullptr;
PopupQueries& queries();

void CALLBACK answer_wait_over(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    KillTimer(nullptr, id);
    guarded("popup answer timer", [&] { queries().on_timer(id); });
}

const std::string& policy();

std::string request_url(ICoreWebView2NewWindowRequestedEventArgs* args) {
    return read_co_string(args, &ICoreWebView2NewWindowRequestedEventArgs::get_Uri).value_or("");
}

RequestedFeatures requested_features(ICoreWebView2NewWindowRequestedEventArgs* args) {
    RequestedFeatures wanted;
    com_ptr<ICoreWebView2WindowFeatures> features;
    if (!check_hr(args->get_WindowFeatures(features.put()), "get_WindowFeatures") || !features)
        return wanted;
    BOOL has_size = FALSE, has_position = FALSE;
    if (SUCCEEDED(features->get_HasSize(&has_size)) && has_size)
        wanted.has_size = SUCCEEDED(features->get_Width(&wanted.width)) &&
                          SUCCEEDED(features->get_Height(&wanted.height));
    if (SUCCEEDED(features->get_HasPosition(&has_position)) && has_position)
        wanted.has_position = SUCCEEDED(features->get_Left(&wanted.left)) &&
                              SUCCEEDED(features->get_Top(&wanted.top));
    return wanted;
}

// A hidden framed window of the secondary class, sized for the page box the
// request asked for; none when it could not be made.
HWND create_popup_window(const std::string& id, const RequestedFeatures& features) {
    windows::register_secondary_class();
    const PopupPlacement placement = popup_placement(
        features, windows::window_scale(windows::main_window()), windows::enumerate_screens());
    RECT frame{0, 0, 0, 0};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const windows::Size outer =
        popup_outer_size(placement.client, {frame.right - frame.left, frame.bottom - frame.top});
    const int x = placement.position ? placement.position->x : CW_USEDEFAULT;
    const int y = placement.position ? placement.position->y : CW_USEDEFAULT;
    HWND window = CreateWindowExW(0, windows::kSecondaryClass, to_utf16(id).c_str(),
                                  WS_OVERLAPPEDWINDOW, x, y, outer.width, outer.height, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) log_win32_failure(GetLastError(), "CreateWindowExW popup");
    return window;
}

// Under the policy "window": a hidden popup window whose browser takes the
// request once its controller arrives, and the question to the runtime.
std::uint32_t& popup_counter();

void open_popup_window(ICoreWebView2NewWindowRequestedEventArgs* args, const std::string& url,
                       const std::string& opener) {
    const std::string id = windows::next_popup_id(popup_counter(), windows::registry());
    const HWND window = create_popup_window(id, requested_features(args));
    if (!window) {
        args->put_Handled(TRUE);
        queries().decide_now(url);
        return;
    }
    windows::Record record;
    record.window = window;
    record.menu_bar_shown = true;
    windows::register_window(id, std::move(record));

    windows::PopupRequest request;
    request.args = com_ptr<ICoreWebView2NewWindowRequestedEventArgs>::share(args);
    check_hr(args->GetDeferral(request.deferral.put()), "NewWindowRequested GetDeferral");
    request.without_browser = [id] { queries().browser_failed(id); };
    auto handler = make_com<windows::SecCtrlHandler>(id, window, false, false, std::move(request));
    if (windows::request_controller(window, handler.get())) {
        queries().ask(id, opener, url, policy());
        return;
    }
    handler->settle_popup();
    PostMessageW(window, WM_CLOSE, 0, 0);
    queries().decide_now(url);
}

class NewWindowHandler final
    : public com_object<NewWindowHandler, ICoreWebView2NewWindowRequestedEventHandler> {
  public:
    explicit NewWindowHandler(std::string opener) : opener_(std::move(opener)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2NewWindowRequestedEventArgs* args) override {
        guarded("new window requested", [&] {
            if (!args) return;
            const std::string url = request_url(args);
            if (policy() == kWindowPolicy) {
                open_popup_window(args, url, opener_);
                return;
            }
            args->put_Handled(TRUE);
            queries().ask(std::string(kNoWindow), opener_, url, policy());
        });
        return S_OK;
    }

  private:
    std::string opener_;
};

class PopupTitleHandler final
    : public com_object<PopupTitleHandler, ICoreWebView2DocumentTitleChangedEventHandler> {
  public:
    explicit PopupTitleHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown*) override {
        guarded("popup title", [&] {
            if (!sender) return;
            const std::optional<std::wstring> title =
                read_co_wstring(sender, &ICoreWebView2::get_DocumentTitle);
            const windows::Record* record = windows::registry().find(id_);
            if (title && !title->empty() && record) SetWindowTextW(record->window, title->c_str());
        });
        return S_OK;
    }

  private:
    std::string id_;
};

// A popup's page called window.close(): the window closes as WINCLOSE closes it.
class PopupCloseHandler final
    : public com_object<PopupCloseHandler, ICoreWebView2WindowCloseRequestedEventHandler> {
  public:
    explicit PopupCloseHandler(std::string id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, IUnknown*) override {
        guarded("popup close requested", [&] { windows::close_window(id_); });
        return S_OK;
    }

  private:
    std::string id_;
};

struct PopupSubscriptions {
    EventSubscription<ICoreWebView2, EventRegistrationToken> new_window, title, close;
};

class PopupsArea final : public host::Area {
  public:
    explicit PopupsArea(host::Context& context)
        : context_(context), queries_(effects_), subscriptions_(context.seams) {
        g_installed = this;
        wire::set_ui_handler(wire::CommandId::popupr, [this](wire::CommandArgs& args) {
            queries_.answer(args.reply_id, args.text);
        });
        context.seams.on_webview_ready([this](const host::WebviewReady& ready) { attach(ready); });
        context.seams.on_webview_gone(
            [this](const std::string& id) { queries_.window_closed(id); });
    }
    ~PopupsArea() override {
        if (g_installed == this) g_installed = nullptr;
    }

    PopupQueries& queries() { return queries_; }
    const std::string& policy() const { return context_.facts.settings.popup_policy; }
    std::uint32_t& counter() { return counter_; }

  private:
    void attach(const host::WebviewReady& ready) {
        if (!ready.webview) return;
        const std::string id =
            ready.window_id.empty() ? std::string(wire::kMainWindowId) : ready.window_id;
        PopupSubscriptions& subs = subscriptions_[id];
        subs = {};
        subs.new_window = subscribe(ready.webview, &ICoreWebView2::add_NewWindowRequested,
                                    &ICoreWebView2::remove_NewWindowRequested,
                                    make_com<NewWindowHandler>(id).get(), "add_NewWindowRequested");
        if (!windows::is_popup_id(id)) return;
        subs.title = subscribe(ready.webview, &ICoreWebView2::add_DocumentTitleChanged,
                               &ICoreWebView2::remove_DocumentTitleChanged,
                               make_com<PopupTitleHandler>(id).get(), "add_DocumentTitleChanged");
        subs.close = subscribe(ready.webview, &ICoreWebView2::add_WindowCloseRequested,
                               &ICoreWebView2::remove_WindowCloseRequested,
                               make_com<PopupCloseHandler>(id).get(), "add_WindowCloseRequested");
    }

    host::Context& context_;
    WinEffects effects_;
    PopupQueries queries_;
    std::uint32_t counter_ = 0;
    host::WebviewSlots<PopupSubscriptions> subscriptions_;
};

PopupQueries& queries() {
    return g_installed->queries();
}

const std::string& policy() {
    return g_installed->policy();
}

std::uint32_t& popup_counter() {
    return g_installed->counter();
}

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<PopupsArea>(context);
}

} // namespace zelkor::popups
