// The procedure installed on the owner window (the main window, or the hidden
// host window in no-main-window mode) in front of the one it replaces.
#pragma once

#include <windows.h>

namespace zelkor::launcher {

inline constexpr UINT_PTR kDeferredShowTimer = 28931;
inline constexpr UINT kDeferredShowMs = 3000;

// Installs the procedure on `window`, keeping the current one for the rest.
void install_main_window_proc(HWND window);

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept;

} // namespace zelkor::launcher
