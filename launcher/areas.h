// The feature areas of the normal mode, in the order they install (and so the
// order their subscribers run), and the command rows whose feature is not
// built yet. Adding an area is one line here.
#pragma once

#include <span>

#include "host/context.h"
#include "wire/command_table.h"

namespace zelkor::launcher {

// Rows that no area handles yet; a row leaves this list when its area lands.
std::span<const wire::CommandId> rows_not_built();

// Installs every area into the context, in list order.
void install_areas(host::Context& context);

} // namespace zelkor::launcher
