// The windows area: secondary windows, window operations, state events and
// the window procedures' timers, its wire commands WINOPEN, WINCLOSE,
// WINOP, TITLE, TITLE@, SIZE and SIZE@, and the GET keys of windows and
// screens (window_queries.h). UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::windows {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::windows
