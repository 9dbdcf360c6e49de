#include "menus/bars/menus.h"

#include <memory>

#include "common/ui_thread.h"
#include "host/webview_slots.h"
#include "menus/bars/accelerators.h"
#include "menus/bars/item_query.h"
#include "menus/bars/menu_bars.h"
#include "menus/kit/menu_operations.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"
#include "wire/query_keys.h"
#include "windows/window_state.h"

namespace zelkor::menus {
namespace {

using wire::CommandArgs;
using wire::CommandId;

// GET "item:" and "item@": the first live entry of the item id in any menu
// bar, tray or context menu, or in the window's menu bar.
std::string item_answer(std::string_view item_id, std::optional<HWND> window) {
    const auto entries = item_commands().entries_of(item_id, window);
    if (entries.empty()) return item_json(std::nullopt);
    const MenuCommandEntry& entry = *entries.front();
    return item_json(ItemState{entry.label, entry.checked, entry.enabled});
}

std::string item_in_window_answer(std::string_view text) {
    const ItemAddress address = item_address_of(text);
    const HWND window = windows::window_of_id(address.window_id);
    return item_answer(address.item_id, window ? std::optional(window) : std::nullopt);
}

class MenusArea final : public host::Area {
  public:
    explicit MenusArea(host::Context& context)
        : facts_(context.facts), accelerators_(context.seams) {
        for (CommandId id :
             {CommandId::menubegin, CommandId::menu_top, CommandId::item, CommandId::sep,
              CommandId::roleitem, CommandId::sub, CommandId::subend, CommandId::menuend})
            wire::set_reader_handler(id,
                                     [this](const CommandArgs& args) { read_block_line(args); });
        wire::set_ui_handler(CommandId::menureset,
                             [this](CommandArgs& args) { bars_.reset(args.window_id); });
        wire::set_ui_handler(CommandId::menuupd, [this](CommandArgs& args) {
            bars_.update(args.window_form, args.window_id, item_update_from(args.fields));
        });

        auto rebuild = [this](const std::string&, HWND window) { bars_.rebuild(window); };
        context.seams.on_window_created(rebuild);
        context.seams.on_menu_bar_changed(rebuild);
        context.seams.on_window_destroyed(
            [this](const std::string&, HWND window) { bars_.window_destroyed(window); });
        context.seams.on_message([this](HWND window, UINT message, WPARAM wparam, LPARAM) {
            return on_message(window, message, wparam);
        });
        context.seams.on_webview_ready([this](const host::WebviewReady& ready) {
            if (ready.controller)
                accelerators_[ready.window_id] = attach_accelerators(ready, facts_.settings.debug);
        });
        wire::set_query_answer(wire::QueryKind::item_anywhere, [](std::string_view item_id) {
            return item_answer(item_id, std::nullopt);
        });
        wire::set_query_answer(wire::QueryKind::item_in_window, item_in_window_answer);
    }

  private:
    // Reader thread: the block lines. MENUEND hands its copy of the menus over.
    void read_block_line(const CommandArgs& args) {
        auto apply = reader_builder().on_command(args);
        if (!apply) return;
        auto request = std::make_shared<MenuApply>(std::move(*apply));
        wire::post_to_ui(
            std::make_unique<UiTask>([this, request] { bars_.apply(std::move(*request)); }));
    }

    std::optional<LRESULT> on_message(HWND window, UINT message, WPARAM wparam) {
        if (message == WM_COMMAND && dispatch_command(LOWORD(wparam))) return 0;
        if (message == WM_ENTERMENULOOP) bars_.menu_loop_entered(window);
        // The loop has posted the choice's WM_COMMAND by now; the rebuild goes behind it.
        if (message == WM_EXITMENULOOP && bars_.menu_loop_ended(window))
            wire::post_to_ui(std::make_unique<UiTask>([this, window] { bars_.rebuild(window); }));
        return std::nullopt;
    }

    const host::AppFacts& facts_;
    MenuBars bars_;
    host::WebviewSlots<AccelSubscription> accelerators_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<MenusArea>(context);
}

} // namespace zelkor::menus
