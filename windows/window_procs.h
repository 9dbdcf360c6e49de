// The two window procedures: the main one, installed in front of the engine
// host's window procedure (or on the hidden host window of no-main-window mode),
// which is also the process's message sink for posted work, timers, power and
// settings notices; and the class procedure of "ZelkorSecondary" windows. Both
// offer every message to the areas' message filters first. UI thread only.
#pragma once

#include <windows.h>

#include "common/ui_ids.h"

namespace zelkor::windows {

enum class FocusHint { from_foreground, focused, not_focused };

// Installs the main procedure on `window`, keeping the current one for the rest.
void install_main_window_proc(HWND window);

// The theme report: reads the theme, remembers it and sends "SYS theme ...".
void announce_theme();

// Subscribes the procedures' own timers (screens, deferred show).
void install_window_timers();

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
LRESULT CALLBACK secondary_window_proc(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept;

} // namespace zelkor::windows
