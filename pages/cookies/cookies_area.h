// The cookies area: the COOKIES command against the cookie manager of the
// main window's webview, which the other windows share through their common
// environment. Completions arrive on the UI thread, where every step runs.
#pragma once

#include "host/context.h"

namespace zelkor::cookies {

void install(host::Context& context);

} // namespace zelkor::cookies
