#include "menus/context/context_menus.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "host/webview_slots.h"
#include "menus/context/menu_point.h"
#include "menus/kit/menu_model.h"
#include "menus/kit/menu_operations.h"
#include "menus/kit/popup_menu.h"
#include "windows/screens_win.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"
#include "wire/events.h"
#include "wire/wire_text.h"

namespace zelkor::context_menus {
namespace {

constexpr std::string_view kContextWord = "ctx";
constexpr std::string_view kEventWord = wire::event_name(wire::events::kCtx);

// What a block's end (or CTXCLEAR) hands to the UI thread.
struct CtxRequest {
    std::vector<menus::MenuItem> items;
    bool set = false; // CTXEND; false for CTXCLEAR
};

// The click in screen coordinates; none when any step fails (the menu then
// opens at the cursor).
std::optional<POINT> click_point(const std::string& window_id,
                                 ICoreWebView2ContextMenuRequestedEventArgs* args) {
    const HWND window = windows::window_of_id(window_id);
    ICoreWebView2Controller* controller = window ? windows::controller_of(window) : nullptr;
    if (!controller) return std::nullopt;
    POINT location{};
    RECT bounds{};
    HWND parent = nullptr;
    if (FAILED(args->get_Location(&location)) || FAILED(controller->get_Bounds(&bounds)) ||
        FAILED(controller->get_ParentWindow(&parent)) || !parent)
        return std::nullopt;
    std::optional<double> rasterization;
    const auto scaled = com_ptr<ICoreWebView2Controller>::share(controller)
                            .query<ICoreWebView2Controller3>(IID_ICoreWebView2Controller3);
    double value = 0;
    if (scaled && SUCCEEDED(scaled->get_RasterizationScale(&value))) rasterization = value;
    const double scale = menu_scale(rasterization, windows::window_scale(window));
    const ClientPoint p = menu_point(location.x, location.y, scale, bounds.left, bounds.top);
    POINT screen{p.x, p.y};
    if (!ClientToScreen(parent, &screen)) return std::nullopt;
    return screen;
}

class ContextMenusArea;

class CtxHandler final
    : public com_object<CtxHandler, ICoreWebView2ContextMenuRequestedEventHandler> {
  public:
    // The area outlives the handler's subscription: the area holds it and
    // removes it before it goes.
    CtxHandler(std::string window_id, ContextMenusArea& area)
        : window_id_(std::move(window_id)), area_(area) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2ContextMenuRequestedEventArgs* args) override;

  private:
    std::string window_id_;
    ContextMenusArea& area_;
};

class ContextMenusArea final : public host::Area {
  public:
    explicit ContextMenusArea(host::Context& context)
        : menu_(kContextWord, kEventWord), subscriptions_(context.seams) {
        wire::set_reader_handler(wire::CommandId::ctxbegin,
                                 [](const wire::CommandArgs&) { menus::reset_item_lists(); });
        wire::set_reader_handler(wire::CommandId::ctxend, [this](const wire::CommandArgs&) {
            post_request({menus::take_item_lists(), true});
        });
        wire::set_ui_handler(wire::CommandId::ctxclear, [this](wire::CommandArgs&) {
            CtxRequest clear;
            apply(clear);
        });
        wire::set_reader_handler(wire::CommandId::ctxsuppress,
                                 [this](const wire::CommandArgs& args) {
                                     suppress_.store(args.flag, std::memory_order_relaxed);
                                 });
        wire::set_ui_handler(wire::CommandId::ctxsuppress,
                             [this](wire::CommandArgs& args) { apply_suppress(args.flag); });
        context.seams.on_webview_ready([this](const host::WebviewReady& ready) {
            guarded("adding the context menu handler", [&] { attach(ready); });
        });
    }

    menus::PopupMenu& menu() { return menu_; }
    bool suppressed() const { return suppress_.load(std::memory_order_relaxed); }

  private:
    void apply(CtxRequest& request) {
        if (request.set)
            menu_.set(request.items);
        else
            menu_.clear();
    }

    void post_request(CtxRequest request) {
        auto shared = std::make_shared<CtxRequest>(std::move(request));
        wire::post_to_ui(std::make_unique<UiTask>([this, shared] { apply(*shared); }));
    }

    void attach(const host::WebviewReady& ready) {
        const auto webview = com_ptr<ICoreWebView2>::share(ready.webview)
                                 .query<ICoreWebView2_11>(IID_ICoreWebView2_11);
        if (!webview) return;
        subscriptions_[ready.window_id] = subscribe(
            webview.get(), &ICoreWebView2_11::add_ContextMenuRequested,
            &ICoreWebView2_11::remove_ContextMenuRequested,
            make_com<CtxHandler>(ready.window_id, *this).get(), "add_ContextMenuRequested");
        if (windows::is_main_id(ready.window_id)) hook_installed_ = true;
    }

    void apply_suppress(bool suppress) {
        if (hook_installed_) return;
        const com_ptr<ICoreWebView2> webview = windows::webview_of_id(wire::kMainWindowId);
        if (!webview) return;
        com_ptr<ICoreWebView2Settings> settings;
        if (check_hr(webview->get_Settings(settings.put()), "get_Settings for the context menu") &&
            settings)
            check_hr(settings->put_AreDefaultContextMenusEnabled(suppress ? FALSE : TRUE),
                     "put_AreDefaultContextMenusEnabled");
    }

    // Written by the reader thread, read by the handlers on the UI thread.
    std::atomic<bool> suppress_{false};
    // UI thread only from here on.
    menus::PopupMenu menu_;
    // The main window's webview raises ContextMenuRequested, so the handlers
    // decide about suppressing; without it the browser's setting does.
    bool hook_installed_ = false;
    using Subscription = EventSubscription<ICoreWebView2_11, EventRegistrationToken>;
    host::WebviewSlots<Subscription> subscriptions_;
};

HRESULT STDMETHODCALLTYPE CtxHandler::Invoke(ICoreWebView2*,
                                             ICoreWebView2ContextMenuRequestedEventArgs* args) {
    guarded("a context menu request", [&] {
        if (!args) return;
        menus::PopupMenu& menu = area_.menu();
        if (menu) {
            check_hr(args->put_Handled(TRUE), "taking over a context menu");
            const std::optional<POINT> point = click_point(window_id_, args);
            // On the clicked window: it stays in front and its page gets role keys.
            HWND window = windows::window_of_id(window_id_);
            menu.track(window ? window : windows::owner_window(), point);
        } else if (area_.suppressed()) {
            check_hr(args->put_Handled(TRUE), "suppressing a context menu");
        }
    });
    return S_OK;
}

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<ContextMenusArea>(context);
}

} // namespace zelkor::context_menus
