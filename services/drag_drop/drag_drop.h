// Drag and drop: the main window's drop target, the drop script of every page
// and the dropped-files message it posts, and DRAGOUT. Everything here runs on
// the UI thread except the drag threads of drag_out.h.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::drag_drop {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::drag_drop
