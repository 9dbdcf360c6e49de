// The menus area: menu bars of every window (app-wide and per-window blocks,
// MENURESET@, MENUUPD), their commands, accelerators from the page, and the
// GET keys of a menu item's state ("item:", "item@"). The tray and
// context-menu areas build on menu_operations.h.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::menus {

// Registers the block readers and command handlers and subscribes to the seams.
std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::menus
