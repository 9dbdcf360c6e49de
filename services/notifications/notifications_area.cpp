/*
 * Connects the notify command to the two ways of showing it. Each command is cut into a request
 * and offered to the toast path; if that does not show it, the same request goes to the tray as a
 * balloon. The area also supplies the app identity toasts need and releases the toasts at
 * shutdown.
 */
#include "services/notifications/notifications_area.h"

#include <shobjidl.h>

#include "common/diagnostics.h"
#include "common/utf8.h"
#include "services/notifications/notify_text.h"
#include "services/notifications/toast_path.h"
#include "services/app_identity/app_identity.h"
#include "wire/command_table.h"

namespace zelkor::notifications {
namespace {

class NotificationsArea final : public host::Area {
  public:
    explicit NotificationsArea(host::Context& context)
        : context_(context), toasts_([this] { return toast_identity(); }) {
        // The handler keeps a bare pointer to this object, so the area must stay alive as long as
        // commands can arrive.
        wire::set_ui_handler(wire::CommandId::notify,
                             [this](wire::CommandArgs& args) { notify(args); });
        // The toasts go while the runtime that made them is still there.
        context.seams.on_shutdown([this] { toasts_.release_all(); });
    }

  private:
    // Toasts are attributed to the process's app id, which a Start-menu
    // shortcut must carry before the first one shows.
    std::wstring toast_identity() {
        const std::wstring id = app_identity::app_id(context_.facts.app_name);
        check_hr(SetCurrentProcessExplicitAppUserModelID(id.c_str()),
                 "SetCurrentProcessExplicitAppUserModelID");
        // Runs before the id is returned, so whoever asked for the identity cannot use it ahead of
        // the shortcut step.
        app_identity::ensure_shortcut(context_.facts);
        return id;
    }

    void notify(wire::CommandArgs& args) {
        const NotifyRequest request = notify_request_of(args.fields);
        if (toasts_.show(request)) {
            // Reported here for toasts only; the balloon path returns no result to report.
            context_.seams.notification_shown(request.id);
            return;
        }
        show_balloon(context_.seams, request);
    }

    host::Context& context_;
    ToastPath toasts_;
};

} // namespace

void show_balloon(const host::Seams& seams, const NotifyRequest& request) {
    BalloonTexts texts = balloon_texts(request);
    seams.balloon({request.id, std::move(texts.info), std::move(texts.title), texts.flags});
}

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<NotificationsArea>(context);
}

} // namespace zelkor::notifications
