#include "menus/context/context_menus.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "menus/context/menu_point.h"
#include "menus/kit/menu_handles.h"
#include "menus/kit/menu_model.h"
#include "menus/kit/menu_operations.h"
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

using menus::UniqueMenu;

// Written by the reader thread, read by the handlers on the UI thread.
std::atomic<bool> g_suppress{false};

// UI thread only from here on.
struct CtxState {
    UniqueMenu menu;
    // The main window's webview raises ContextMenuRequested, so the handlers
    // decide about suppressing; without it the browser's setting does.
    bool hook_installed = false;
};
CtxState& state() {
    static auto* s = new CtxState; // menus may still be open at exit
    return *s;
}

void apply(CtxRequest& request) {
    CtxState& s = state();
    menus::drop_commands(kContextWord, nullptr);
    s.menu.reset();
    if (!request.set || request.items.empty()) return;
    s.menu = UniqueMenu(CreatePopupMenu());
    if (!s.menu) {
        log_win32_failure(GetLastError(), "CreatePopupMenu for the context menu");
        return;
    }
    menus::fill_popup(s.menu.get(), request.items, kContextWord, nullptr);
}

void post_request(CtxRequest request) {
    auto shared = std::make_shared<CtxRequest>(std::move(request));
    wire::post_to_ui(std::make_unique<UiTask>([shared] { apply(*shared); }));
}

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

class CtxHandler final
    : public com_object<CtxHandler, ICoreWebView2ContextMenuRequestedEventHandler> {
  public:
    explicit CtxHandler(std::string window_id) : window_id_(std::move(window_id)) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2ContextMenuRequestedEventArgs* args) override {
        try {
            if (!args) return S_OK;
            if (state().menu) {
                check_hr(args->put_Handled(TRUE), "taking over a context menu");
                const std::optional<POINT> point = click_point(window_id_, args);
                menus::track_popup(state().menu.get(), kEventWord, point);
            } else if (g_suppress.load(std::memory_order_relaxed)) {
                check_hr(args->put_Handled(TRUE), "suppressing a context menu");
            }
        } catch (...) {
            log_exception("a context menu request");
        }
        return S_OK;
    }

  private:
    std::string window_id_;
};

using Subscription = EventSubscription<ICoreWebView2_11, EventRegistrationToken>;
std::map<std::string, Subscription>& subscriptions() {
    // Never destroyed: at exit the webviews may already be gone.
    static auto* map = new std::map<std::string, Subscription>;
    return *map;
}

void attach(const host::WebviewReady& ready) {
    const auto webview =
        com_ptr<ICoreWebView2>::share(ready.webview).query<ICoreWebView2_11>(IID_ICoreWebView2_11);
    if (!webview) return;
    subscriptions()[ready.window_id] =
        subscribe(webview.get(), &ICoreWebView2_11::add_ContextMenuRequested,
                  &ICoreWebView2_11::remove_ContextMenuRequested,
                  make_com<CtxHandler>(ready.window_id).get(), "add_ContextMenuRequested");
    if (windows::is_main_id(ready.window_id)) state().hook_installed = true;
}

void apply_suppress(bool suppress) {
    if (state().hook_installed) return;
    const com_ptr<ICoreWebView2> webview = windows::webview_of_id(wire::kMainWindowId);
    if (!webview) return;
    com_ptr<ICoreWebView2Settings> settings;
    if (check_hr(webview->get_Settings(settings.put()), "get_Settings for the context menu") &&
        settings)
        check_hr(settings->put_AreDefaultContextMenusEnabled(suppress ? FALSE : TRUE),
                 "put_AreDefaultContextMenusEnabled");
}

// Reader thread.
void block_begins(const wire::CommandArgs&) {
    menus::reset_item_lists();
}
void block_ends(const wire::CommandArgs&) {
    post_request({menus::take_item_lists(), true});
}
void suppress_read(const wire::CommandArgs& args) {
    g_suppress.store(args.flag, std::memory_order_relaxed);
}

} // namespace

void install(host::Context& context) {
    wire::set_reader_handler(wire::CommandId::ctxbegin, block_begins);
    wire::set_reader_handler(wire::CommandId::ctxend, block_ends);
    wire::set_ui_handler(wire::CommandId::ctxclear, [](wire::CommandArgs&) {
        CtxRequest clear;
        apply(clear);
    });
    wire::set_reader_handler(wire::CommandId::ctxsuppress, suppress_read);
    wire::set_ui_handler(wire::CommandId::ctxsuppress,
                         [](wire::CommandArgs& args) { apply_suppress(args.flag); });
    context.seams.on_webview_ready([](const host::WebviewReady& ready) {
        try {
            attach(ready);
        } catch (...) {
            log_exception("adding the context menu handler");
        }
    });
    context.seams.on_webview_gone([](const std::string& id) { subscriptions().erase(id); });
}

} // namespace zelkor::context_menus
