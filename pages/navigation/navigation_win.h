// Page lifecycle handlers on every webview (main, secondary, popup), the NAVR
// and RELOAD commands, and the timers and shell launches of the navigation
// policy. UI thread only.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::pages {

// The pages area: subscribes the lifecycle handlers to every browser, each
// handler carrying its window id, and registers NAVR and RELOAD.
std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::pages
