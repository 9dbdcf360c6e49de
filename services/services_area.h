// The services area: operating-system services that attach to the app's
// windows. So far the app icon from ZELKOR_ICON: the main window takes it, and
// secondary windows take it only when there is no main window. UI thread.
#pragma once

#include "host/context.h"

namespace zelkor::services {

void install(host::Context& context);

} // namespace zelkor::services
