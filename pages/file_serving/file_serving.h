// Local file serving: every browser (main, secondary, popup) gets a
// WebResourceRequested handler for file URLs; those that name a share are
// answered from the file system, byte ranges included, so media elements can
// seek in files on network shares. UI thread only.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::file_serving {

// Subscribes the handler to every browser as it becomes ready.
std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::file_serving
