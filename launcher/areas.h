// The feature areas of the normal mode, in the order they install (and so the
// order their subscribers run), from the areas' own declarations.
#pragma once

#include "host/context.h"

namespace zelkor::launcher {

// Installs every area into the context, in list order.
void install_areas(host::Context& context);

} // namespace zelkor::launcher
