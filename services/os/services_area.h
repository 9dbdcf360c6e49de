// The services area: operating-system services. The window icons: the app
// icon from ZELKOR_ICON (read on first use and kept for the process), which
// APPICON replaces and an empty APPICON brings back; the main window takes
// them, and secondary windows take them only when there is no main window.
// The request/answer services SECRET, LOGIN, POWER, SOUND and SHELL
// (os_services.h). UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::services {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::services
