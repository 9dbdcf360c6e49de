#include "services/app_icon.h"

#include <optional>

#include "webview/detail/win32_support.h"

namespace zelkor::services {
namespace {

// The GDI+ flat API, declared here so that nothing links gdiplus.dll.
using gdip_status = int; // 0 is Ok
struct gdip_startup_input {
    UINT32 version = 1;
    void* debug_event_callback = nullptr;
    BOOL suppress_background_thread = FALSE;
    BOOL suppress_external_codecs = FALSE;
};
using gdip_startup_fn = gdip_status WINAPI(ULONG_PTR*, const gdip_startup_input*, void*);
using gdip_bitmap_from_file_fn = gdip_status WINAPI(const wchar_t*, void**);
using gdip_hicon_from_bitmap_fn = gdip_status WINAPI(void*, HICON*);
using gdip_dispose_image_fn = gdip_status WINAPI(void*);

struct gdiplus_api {
    gdip_bitmap_from_file_fn* bitmap_from_file;
    gdip_hicon_from_bitmap_fn* hicon_from_bitmap;
    gdip_dispose_image_fn* dispose_image;
};

// Started on first use and never shut down: the icons it made live on.
const gdiplus_api* gdiplus() {
    static const std::optional<gdiplus_api> api = []() -> std::optional<gdiplus_api> {
        using webview::detail::proc_address;
        const HMODULE module = LoadLibraryW(L"gdiplus.dll");
        const auto startup = proc_address<gdip_startup_fn>(module, "GdiplusStartup");
        const gdiplus_api found{
            proc_address<gdip_bitmap_from_file_fn>(module, "GdipCreateBitmapFromFile"),
            proc_address<gdip_hicon_from_bitmap_fn>(module, "GdipCreateHICONFromBitmap"),
            proc_address<gdip_dispose_image_fn>(module, "GdipDisposeImage")};
        if (!startup || !found.bitmap_from_file || !found.hicon_from_bitmap || !found.dispose_image)
            return std::nullopt;
        ULONG_PTR token = 0;
        const gdip_startup_input input;
        if (startup(&token, &input, nullptr) != 0) return std::nullopt;
        return found;
    }();
    return api ? &*api : nullptr;
}

// Only made once gdiplus() has answered.
struct gdip_image_traits {
    static void* invalid() noexcept { return nullptr; }
    static void close(void* image) noexcept { gdiplus()->dispose_image(image); }
};
using unique_gdip_image = unique_resource<gdip_image_traits>;

unique_icon icon_file_image(const std::wstring& path, int width_metric, int height_metric) {
    return unique_icon(static_cast<HICON>(
        LoadImageW(nullptr, path.c_str(), IMAGE_ICON, GetSystemMetrics(width_metric),
                   GetSystemMetrics(height_metric), LR_LOADFROMFILE)));
}

} // namespace

unique_icon icon_from_image_file(const std::wstring& path) {
    const gdiplus_api* api = gdiplus();
    if (!api) return {};
    void* raw = nullptr;
    if (api->bitmap_from_file(path.c_str(), &raw) != 0) return {};
    const unique_gdip_image bitmap(raw);
    HICON icon = nullptr;
    if (api->hicon_from_bitmap(bitmap.get(), &icon) != 0) return {};
    return unique_icon(icon);
}

icon_set load_icon_set(const std::wstring& path) {
    icon_set icons;
    icons.big = icon_file_image(path, SM_CXICON, SM_CYICON);
    if (icons.big) {
        icons.small = icon_file_image(path, SM_CXSMICON, SM_CYSMICON);
        return icons;
    }
    icons.big = icon_from_image_file(path);
    return icons;
}

void send_window_icons(HWND window, HICON big, HICON small) {
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

} // namespace zelkor::services
