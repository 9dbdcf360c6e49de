// The services area: operating-system services. The window icons: the app
// icon from ZELKOR_ICON, which APPICON replaces and an empty APPICON brings
// back; the main window takes them, and secondary windows take them only when
// there is no main window. The request/answer services SECRET, LOGIN, POWER,
// SOUND and SHELL (os_services.h). UI thread.
#pragma once

#include "host/context.h"
#include "services/os/app_icon.h"

namespace zelkor::services {

void install(host::Context& context);

// The icons of ZELKOR_ICON, read on first use and kept for the process; empty
// when it is unset or unreadable.
const IconSet& app_icon();

} // namespace zelkor::services
