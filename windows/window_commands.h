// The window subsystem's wire commands: WINOPEN, WINCLOSE, WINOP, TITLE,
// TITLE@, SIZE and SIZE@, registered in the command table's UI slots.
#pragma once

namespace zelkor::windows {

// Called once on the UI thread, after the main (or host) window exists and
// before the pipe reader starts.
void install_handlers();

} // namespace zelkor::windows
