// Drag and drop: the main window's drop target, the dropped-files message of
// every page (the drop script posts it), and DRAGOUT. Everything here runs on
// the UI thread except the drag threads of drag_out.h.
#pragma once

#include "host/context.h"

namespace zelkor::drag_drop {

void install(host::Context& context);

} // namespace zelkor::drag_drop
