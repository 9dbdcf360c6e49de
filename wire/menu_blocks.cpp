/*
 * Tracks which builder block is open and decides from that whether a block-scoped line counts.
 * Begin and end commands go through apply, which sets the flags that admits reads. Lines must
 * therefore be applied in the order they arrive.
 */
#include "wire/menu_blocks.h"

namespace zelkor::wire {

bool MenuBuilder::admits(BlockScope scope) const {
    switch (scope) {
    case BlockScope::anywhere:
        return true;
    case BlockScope::menu_block:
        return in_menu;
    case BlockScope::any_block:
        return in_any_block();
    }
    // Reached only by a scope with no case above, which is refused.
    return false;
}

// Flags do not count nesting: after two menubegin commands, one menuend closes the block.
void MenuBuilder::apply(CommandId id) {
    switch (id) {
    case CommandId::menubegin:
        in_menu = true;
        break;
    case CommandId::menuend:
        in_menu = false;
        break;
    case CommandId::traybegin:
        in_tray = true;
        break;
    case CommandId::trayend:
        in_tray = false;
        break;
    case CommandId::ctxbegin:
        in_ctx = true;
        break;
    case CommandId::ctxend:
        in_ctx = false;
        break;
    default:
        break;
    }
}

bool is_builder_line(CommandId id) {
    switch (id) {
    case CommandId::menubegin:
    case CommandId::menu_top:
    case CommandId::item:
    case CommandId::sep:
    case CommandId::roleitem:
    case CommandId::sub:
    case CommandId::subend:
    case CommandId::menuend:
    case CommandId::traybegin:
    case CommandId::trayend:
    case CommandId::ctxbegin:
    case CommandId::ctxend:
        return true;
    default:
        return false;
    }
}

} // namespace zelkor::wire
