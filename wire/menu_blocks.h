// The block flags of the menu builder: which block (menu bar, tray menu,
// context menu) the reader thread is in, and so which block-only lines count.
// Only the pipe reader thread touches a builder; the item logic lives with the
// menus and plugs in through the command table's reader slots.
#pragma once

#include "wire/command_table.h"

namespace zelkor::wire {

struct MenuBuilder {
    bool in_menu = false;
    bool in_tray = false;
    bool in_ctx = false;

    bool in_any_block() const { return in_menu || in_tray || in_ctx; }
    bool admits(BlockScope scope) const;

    // Opens or closes a block for the begin and end commands; others leave the flags.
    void apply(CommandId id);
};

// True for the lines that belong to the builder: block begin and end, top-level
// menus and item lines.
bool is_builder_line(CommandId id);

} // namespace zelkor::wire
