#include "services/notifications/notifications_area.h"

#include <shobjidl.h>

#include <memory>

#include "common/diagnostics.h"
#include "common/utf8.h"
#include "services/notifications/notify_text.h"
#include "services/notifications/toast_path.h"
#include "services/taskbar/app_identity.h"
#include "wire/command_table.h"

namespace zelkor::notifications {
namespace {

host::Context* g_context = nullptr;
std::unique_ptr<ToastPath> g_toasts;

// Toasts are attributed to the process's app id, which a Start-menu shortcut
// must carry before the first one shows.
std::wstring toast_identity() {
    const std::wstring id = taskbar::app_id(g_context->facts.app_name);
    check_hr(SetCurrentProcessExplicitAppUserModelID(id.c_str()),
             "SetCurrentProcessExplicitAppUserModelID");
    taskbar::ensure_shortcut(id, taskbar::shortcut_name(g_context->facts.app_name));
    return id;
}

void notify_handler(wire::CommandArgs& args) {
    const NotifyRequest request = notify_request_of(args.fields);
    if (g_toasts->show(request)) {
        g_context->seams.notification_shown(request.id);
        return;
    }
    show_balloon(g_context->seams, request);
}

} // namespace

void show_balloon(const host::Seams& seams, const NotifyRequest& request) {
    BalloonTexts texts = balloon_texts(request);
    seams.balloon({request.id, std::move(texts.info), std::move(texts.title), texts.flags});
}

void install(host::Context& context) {
    g_context = &context;
    g_toasts = std::make_unique<ToastPath>(toast_identity);
    wire::set_ui_handler(wire::CommandId::notify, notify_handler);
    // The toasts go while the runtime that made them is still there.
    context.seams.on_shutdown([] { g_toasts->release_all(); });
}

} // namespace zelkor::notifications
