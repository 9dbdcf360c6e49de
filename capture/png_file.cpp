#include "capture/png_file.h"

#include "common/diagnostics.h"
#include "common/utf8.h"
#include "tools/icon_images.h"

namespace zelkor::capture {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

std::wstring new_png_temp_path() {
    wchar_t folder[MAX_PATH + 1]{};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        log_win32_failure(GetLastError(), "GetTempPathW");
        return {};
    }
    wchar_t name[MAX_PATH]{};
    if (GetTempFileNameW(folder, L"zkp", 0, name) == 0) {
        log_win32_failure(GetLastError(), "GetTempFileNameW");
        return {};
    }
    if (!DeleteFileW(name)) log_win32_failure(GetLastError(), "DeleteFileW(empty temp file)");
    return std::wstring(name) + L".png";
}

SavedPng save_bitmap_png(HBITMAP bitmap) {
    SavedPng saved;
    if (!tools::start_gdiplus()) return saved;
    const CLSID* encoder = tools::png_encoder();
    if (!encoder) return saved;
    GpBitmap* raw = nullptr;
    const Status created = GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &raw);
    const tools::UniqueGdipImage image(raw);
    if (created != Ok || !image) return saved;
    const std::wstring path = new_png_temp_path();
    if (path.empty()) return saved;
    UINT width = 0, height = 0;
    GdipGetImageWidth(raw, &width);
    GdipGetImageHeight(raw, &height);
    saved.width = width;
    saved.height = height;
    if (GdipSaveImageToFile(raw, path.c_str(), encoder, nullptr) == Ok) saved.path = to_utf8(path);
    return saved;
}

} // namespace zelkor::capture
