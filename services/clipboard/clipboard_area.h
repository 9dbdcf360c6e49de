// The clipboard area: CLIPWRITE and CLIPWATCH, the poll timer on the owner
// window, which also owns what this process puts on the clipboard, and the
// GET keys "clipboard" and "clipboard:count". UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::clipboard {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::clipboard
