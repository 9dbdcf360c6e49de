// The chrome area: CHROME restyles a window's frame, caption buttons, corners,
// backdrop and page background; DRAGWIN and RESIZEWIN start the system's move
// or size loop at the cursor for a page's own title bar and grips. UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::chrome {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::chrome
