// WINSTATE and WINGEOM on Win32: what the window procedures report for state,
// geometry and move-size notices, and forgetting a destroyed window's last
// state. UI thread only.
#pragma once

#include <windows.h>

#include "windows/window_procs.h"
#include "windows/window_state.h"

namespace zelkor::windows {

void report_window_state(HWND window, FocusHint focus);
void report_window_geometry(HWND window);
void window_move_size_notice(HWND window, UINT message);

// Subscribes the purge of a destroyed window's last state.
void install_window_events(WindowsArea& windows);

} // namespace zelkor::windows
