#include "menus/bars/menus.h"

#include <memory>

#include "common/ui_thread.h"
#include "menus/bars/accelerators.h"
#include "menus/bars/menu_bars.h"
#include "menus/kit/menu_operations.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"

namespace zelkor::menus {
namespace {

using wire::CommandArgs;
using wire::CommandId;

// Reader thread: the block lines. MENUEND hands its copy of the menus over.
void read_block_line(const CommandArgs& args) {
    auto apply = reader_builder().on_command(args);
    if (!apply) return;
    auto request = std::make_shared<MenuApply>(std::move(*apply));
    wire::post_to_ui(std::make_unique<UiTask>([request] { apply_menus(std::move(*request)); }));
}

std::optional<LRESULT> on_message(HWND, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_COMMAND && dispatch_command(LOWORD(wparam))) return 0;
    return std::nullopt;
}

} // namespace

void install(host::Context& context) {
    for (CommandId id :
         {CommandId::menubegin, CommandId::menu_top, CommandId::item, CommandId::sep,
          CommandId::roleitem, CommandId::sub, CommandId::subend, CommandId::menuend})
        wire::set_reader_handler(id, read_block_line);
    wire::set_ui_handler(CommandId::menureset,
                         [](CommandArgs& args) { reset_menus(args.window_id); });
    wire::set_ui_handler(CommandId::menuupd, [](CommandArgs& args) {
        update_menus(args.window_form, args.window_id, item_update_from(args.fields));
    });

    auto rebuild = [](const std::string&, HWND window) { rebuild_menu_bar(window); };
    context.seams.on_window_created(rebuild);
    context.seams.on_menu_bar_changed(rebuild);
    context.seams.on_window_destroyed(
        [](const std::string&, HWND window) { menus_window_destroyed(window); });
    context.seams.on_message(on_message);
    const host::Context* facts = &context;
    context.seams.on_webview_ready([facts](const host::WebviewReady& ready) {
        attach_accelerators(ready, facts->facts.settings.debug);
    });
    context.seams.on_webview_gone([](const std::string& id) { detach_accelerators(id); });
}

} // namespace zelkor::menus
