// The taskbar area: the main window's taskbar button (ATTENTION, BADGE,
// PROGRESS through one ITaskbarList3, created once; the badge and bar given
// again to each new button the shell makes), the app identity on
// every browser window, and the Start-menu shortcut at start-up when the app
// executable is known. UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::taskbar {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::taskbar
