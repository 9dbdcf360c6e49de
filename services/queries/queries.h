// The queries area: GET, answered on the UI thread from the windows, screens,
// clipboard, menus and tray as they stand, and from the system's input, power
// and process facts.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::queries {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::queries
