// The normal launch mode: connect to the app runtime and serve the wire until
// the runtime quits or goes away.
#pragma once

#include "launcher/command_line.h"

namespace zelkor::launcher {

int run_normal_mode(const NormalOperands& operands);

} // namespace zelkor::launcher
