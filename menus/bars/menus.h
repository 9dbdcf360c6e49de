// The menus area: menu bars of every window (app-wide and per-window blocks,
// MENURESET@, MENUUPD), their commands, and accelerators from the page. The
// tray and context-menu areas build on menu_operations.h.
#pragma once

#include "host/context.h"

namespace zelkor::menus {

// Registers the block readers and command handlers and subscribes to the seams.
void install(host::Context& context);

} // namespace zelkor::menus
