// The app icon's images. An .ico file keeps its own big and small images; any
// other image GDI+ decodes (PNG above all) gives one icon for both sizes, read
// by the image-file icon loader of tools/. UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "common/win_handles.h"

namespace zelkor::services {

struct IconSet {
    UniqueIcon big;
    UniqueIcon small; // empty when the big icon serves both sizes

    explicit operator bool() const noexcept { return static_cast<bool>(big); }
    HICON big_icon() const noexcept { return big.get(); }
    HICON small_icon() const noexcept { return small ? small.get() : big.get(); }
};

// The icon file at the system's big and small icon sizes, else the image-file
// loader; empty when neither can read the file.
IconSet load_icon_set(const std::wstring& path);

// WM_SETICON for both sizes; null icons take the window's icon away.
void send_window_icons(HWND window, HICON big, HICON small);

} // namespace zelkor::services
