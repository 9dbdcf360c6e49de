// The clipboard area: CLIPWRITE and CLIPWATCH, and the poll timer on the owner
// window, which also owns what this process puts on the clipboard. UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::clipboard {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::clipboard
