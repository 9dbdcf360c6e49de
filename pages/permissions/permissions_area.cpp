#include "pages/permissions/permissions_area.h"

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/event_subscription.h"
#include "common/utf8.h"
#include "pages/permissions/permission_rules.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::permissions {
namespace {

class PermissionRequestedHandler final
    : public com_object<PermissionRequestedHandler, ICoreWebView2PermissionRequestedEventHandler> {
  public:
    explicit PermissionRequestedHandler(std::string start_url) : start_url_(std::move(start_url)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2PermissionRequestedEventArgs* args) override {
        guarded("answering a permission request", [&] {
            if (!args) return;
            COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
            if (!check_hr(args->get_PermissionKind(&kind), "reading a permission request") ||
                kind != COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ)
                return;
            const std::optional<std::string> uri =
                read_co_string(args, &ICoreWebView2PermissionRequestedEventArgs::get_Uri);
            if (uri && is_start_page_origin(start_url_, *uri))
                check_hr(args->put_State(COREWEBVIEW2_PERMISSION_STATE_ALLOW),
                         "allowing clipboard reading");
        });
        return S_OK;
    }

  private:
    std::string start_url_;
};

void permission_handler(wire::CommandArgs& args) {
    wire::send_got(args.reply_id, permission_reply(args.text));
}

class PermissionsArea final : public host::Area {
  public:
    explicit PermissionsArea(host::Context& context) {
        wire::set_ui_handler(wire::CommandId::perm, permission_handler);
        context.seams.on_webview_ready([this, &context](const host::WebviewReady& ready) {
            if (ready.window_id != wire::kMainWindowId || !ready.webview) return;
            subscription_ =
                subscribe(ready.webview, &ICoreWebView2::add_PermissionRequested,
                          &ICoreWebView2::remove_PermissionRequested,
                          make_com<PermissionRequestedHandler>(context.facts.start_url).get(),
                          "add_PermissionRequested");
        });
    }

  private:
    // The main webview lives as long as the process, and so does the area
    // (the area list is never destroyed): the subscription is never removed.
    EventSubscription<ICoreWebView2, EventRegistrationToken> subscription_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<PermissionsArea>(context);
}

} // namespace zelkor::permissions
