#include "services/os/app_icon.h"

#include "tools/icon_images.h"

namespace zelkor::services {
namespace {

UniqueIcon icon_file_image(const std::wstring& path, int width_metric, int height_metric) {
    return UniqueIcon(static_cast<HICON>(
        LoadImageW(nullptr, path.c_str(), IMAGE_ICON, GetSystemMetrics(width_metric),
                   GetSystemMetrics(height_metric), LR_LOADFROMFILE)));
}

} // namespace

IconSet load_icon_set(const std::wstring& path) {
    IconSet icons;
    icons.big = icon_file_image(path, SM_CXICON, SM_CYICON);
    if (icons.big) {
        icons.small = icon_file_image(path, SM_CXSMICON, SM_CYSMICON);
        return icons;
    }
    icons.big = tools::icon_from_image_file(path);
    return icons;
}

void send_window_icons(HWND window, HICON big, HICON small) {
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

} // namespace zelkor::services
