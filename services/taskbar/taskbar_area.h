// The taskbar area: the main window's taskbar button (ATTENTION, BADGE,
// PROGRESS through one ITaskbarList3, created once), the app identity on
// every browser window, and the Start-menu shortcut at start-up when the app
// executable is known. UI thread.
#pragma once

#include "host/context.h"

namespace zelkor::taskbar {

void install(host::Context& context);

} // namespace zelkor::taskbar
