// The menus area: menu bars of every window (app-wide and per-window blocks,
// MENURESET@, MENUUPD), their commands, and accelerators from the page. The
// tray and context-menu areas build on menu_operations.h.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::menus {

// Registers the block readers and command handlers and subscribes to the seams.
std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::menus
