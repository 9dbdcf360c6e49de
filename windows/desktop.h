// Small desktop facts: the hidden owner that keeps a window off the taskbar,
// and window cloaking.
#pragma once

#include <windows.h>

namespace zelkor::windows {

// A hidden window of class "ZelkorTaskbarOwner", made on first use.
HWND taskbar_owner_window();

// DWMWA_CLOAK through dwmapi loaded at run time; false when it cannot be set.
bool set_cloaked(HWND window, bool cloaked);

} // namespace zelkor::windows
