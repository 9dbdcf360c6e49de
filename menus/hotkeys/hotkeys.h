// The hotkeys area: HKREG and HKUNREG register system-wide hotkeys on the
// owner window (the main window, or the host window without one) and WM_HOTKEY
// sends HOTKEY; KEYSTROKE types a combination into whatever has the focus.
// UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::hotkeys {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::hotkeys
