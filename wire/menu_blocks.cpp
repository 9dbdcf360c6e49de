#include "wire/menu_blocks.h"

namespace zelkor::wire {

bool MenuBuilder::admits(block_scope scope) const {
    switch (scope) {
    case block_scope::anywhere:
        return true;
    case block_scope::menu_block:
        return in_menu;
    case block_scope::any_block:
        return in_any_block();
    }
    return false;
}

void MenuBuilder::apply(command_id id) {
    switch (id) {
    case command_id::menubegin:
        in_menu = true;
        break;
    case command_id::menuend:
        in_menu = false;
        break;
    case command_id::traybegin:
        in_tray = true;
        break;
    case command_id::trayend:
        in_tray = false;
        break;
    case command_id::ctxbegin:
        in_ctx = true;
        break;
    case command_id::ctxend:
        in_ctx = false;
        break;
    default:
        break;
    }
}

bool is_builder_line(command_id id) {
    switch (id) {
    case command_id::menubegin:
    case command_id::menu_top:
    case command_id::item:
    case command_id::sep:
    case command_id::roleitem:
    case command_id::sub:
    case command_id::subend:
    case command_id::menuend:
    case command_id::traybegin:
    case command_id::trayend:
    case command_id::ctxbegin:
    case command_id::ctxend:
        return true;
    default:
        return false;
    }
}

} // namespace zelkor::wire
