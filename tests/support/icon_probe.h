// Reading icons back in tests: the icon a window carries (WM_GETICON, which
// Wine answers only inside the window's own process) and the size and centre
// colour of an icon's image. Header-only, for the unit tests and the stand-in
// runtime, which reads the launcher's windows for end-to-end tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace icon_probe {

struct IconImage {
    int width = 0, height = 0;
    std::uint32_t centre = 0;          // 0xAARRGGBB
    std::vector<std::uint32_t> pixels; // every pixel, top-down, 0xAARRGGBB
};

inline HICON window_icon(HWND window, WPARAM which) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_GETICON, which, 0, SMTO_ABORTIFHUNG, 5000, &result))
        return nullptr;
    return reinterpret_cast<HICON>(result);
}

// Nothing for a null icon or one without a colour image.
inline std::optional<IconImage> read_icon(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return std::nullopt;
    std::optional<IconImage> image;
    BITMAP bitmap{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = bitmap.bmWidth;
        format.bmiHeader.biHeight = -bitmap.bmHeight; // top-down
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bitmap.bmWidth) *
                                          bitmap.bmHeight);
        const HDC screen = GetDC(nullptr);
        const int rows = GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(),
                                   &format, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        if (rows == bitmap.bmHeight) {
            const std::uint32_t centre =
                pixels[static_cast<std::size_t>(bitmap.bmHeight / 2) * bitmap.bmWidth +
                       bitmap.bmWidth / 2];
            image = IconImage{bitmap.bmWidth, bitmap.bmHeight, centre, std::move(pixels)};
        }
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return image;
}

} // namespace icon_probe
