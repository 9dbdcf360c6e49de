// The windows area: secondary windows, window operations, state events and
// the window procedures' timers, and its wire commands WINOPEN, WINCLOSE,
// WINOP, TITLE, TITLE@, SIZE and SIZE@. UI thread.
#pragma once

#include "host/context.h"

namespace zelkor::windows {

void install(host::Context& context);

} // namespace zelkor::windows
