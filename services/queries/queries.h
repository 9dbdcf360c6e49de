// The queries area: GET, answered on the UI thread from the windows, screens,
// clipboard, menus and tray as they stand, and from the system's input, power
// and process facts.
#pragma once

#include "host/context.h"

namespace zelkor::queries {

void install(host::Context& context);

} // namespace zelkor::queries
