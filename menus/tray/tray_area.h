// The tray area: the TRAYBEGIN ... TRAYEND block (read on the pipe reader
// thread, applied on the UI thread), TRAYREMOVE, the icon's callbacks on the
// owner window, the balloons notifications ask for, the icon's removal at
// exit, and GET traypos (the icon's rectangle).
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::tray {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::tray
