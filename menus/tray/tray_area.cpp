#include "menus/tray/tray_area.h"

#include <memory>

#include "common/ui_thread.h"
#include "menus/kit/menu_operations.h"
#include "menus/tray/tray_icon.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"

namespace zelkor::tray {
namespace {

using wire::CommandArgs;
using wire::CommandId;

// The block under construction; the pipe reader thread's alone.
TrayRequest& building() {
    static TrayRequest request;
    return request;
}

void begin_block(const CommandArgs& args) {
    building() = tray_request_from(args.fields);
    menus::reset_item_lists();
}

// The dispatcher posts no UI handler for the block's end: the request with
// its items is handed over from here.
void end_block(const CommandArgs&) {
    TrayRequest& request = building();
    request.items = menus::take_item_lists();
    auto posted = std::make_shared<TrayRequest>(request);
    wire::post_to_ui(std::make_unique<UiTask>([posted] { apply(std::move(*posted)); }));
}

void remove(CommandArgs&) {
    TrayRequest request;
    request.remove = true;
    apply(std::move(request));
}

} // namespace

void install(host::Context& context) {
    set_tray_context(context);
    wire::set_reader_handler(CommandId::traybegin, begin_block);
    wire::set_reader_handler(CommandId::trayend, end_block);
    wire::set_ui_handler(CommandId::trayremove, remove);
    context.seams.on_message(on_message);
    context.seams.on_shutdown(remove_at_exit);
}

} // namespace zelkor::tray
