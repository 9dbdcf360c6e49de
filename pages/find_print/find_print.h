// The find, print and PDF area: FIND, STOPFIND, PDF and PDF@ on the webview
// of the window concerned (PRINT is the bridge's, as it is an evaluation).
// Answers go to the runtime or the waiting page through the bridge's call
// answers. UI thread; the completion handlers run there too.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::find_print {

// Registers the area's command handlers.
std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::find_print
