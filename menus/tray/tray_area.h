// The tray area: the TRAYBEGIN ... TRAYEND block (read on the pipe reader
// thread, applied on the UI thread), TRAYREMOVE, the icon's callbacks on the
// owner window, and the icon's removal at exit.
#pragma once

#include "host/context.h"

namespace zelkor::tray {

void install(host::Context& context);

} // namespace zelkor::tray
