// The GET keys the windows area answers: the window list ("windows"), a
// window's state ("win", "win:<id>"), the mouse against a window ("mouse",
// "mouse:<id>"), the screens ("screens") and the foreground window's screen
// ("fgscreen"), read from the area's registry and the system as they stand.
// UI thread.
#pragma once

#include "windows/window_state.h"

namespace zelkor::windows {

// Fills the answer slots of those keys with readers of `windows`.
void answer_window_queries(WindowsArea& windows);

} // namespace zelkor::windows
