// The app icon's images and the image-file icon loader. An .ico file keeps its
// own big and small images; any other image GDI+ decodes (PNG above all) gives
// one icon for both sizes. GDI+ is delay-loaded, so it is mapped only when such an
// image is read. UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "common/win_handles.h"

namespace zelkor::services {

// One icon at the image's own size, or none when GDI+ cannot start or decode the file.
UniqueIcon icon_from_image_file(const std::wstring& path);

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
