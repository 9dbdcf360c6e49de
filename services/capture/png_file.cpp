#include "services/capture/png_file.h"

#include "common/diagnostics.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "tools/icon_images.h"

#include <vector>

namespace zelkor::capture {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// GetTempFileNameW only avoids names whose ".tmp" file exists, and ours are
// deleted at once: a name that comes round again would overwrite a PNG the
// runtime still owns. Such a name's ".tmp" is kept until a free ".png" is found.
constexpr int kNameAttempts = 64;

} // namespace

std::wstring new_png_temp_path() {
    wchar_t folder[MAX_PATH + 1]{};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        log_win32_failure(GetLastError(), "GetTempPathW");
        return {};
    }
    std::vector<std::wstring> reserved;
    std::wstring png;
    for (int attempt = 0; attempt < kNameAttempts && png.empty(); ++attempt) {
        wchar_t name[MAX_PATH]{};
        if (GetTempFileNameW(folder, L"zkp", 0, name) == 0) {
            log_win32_failure(GetLastError(), "GetTempFileNameW");
            break;
        }
        reserved.emplace_back(name);
        const std::wstring candidate = reserved.back() + L".png";
        const UniqueFile created(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (created) png = candidate;
    }
    for (const std::wstring& name : reserved)
        if (!DeleteFileW(name.c_str())) log_win32_failure(GetLastError(), "DeleteFileW(temp name)");
    return png;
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
    if (GdipSaveImageToFile(raw, path.c_str(), encoder, nullptr) == Ok)
        saved.path = to_utf8(path);
    else if (!DeleteFileW(path.c_str()))
        log_win32_failure(GetLastError(), "DeleteFileW(unsaved PNG)");
    return saved;
}

} // namespace zelkor::capture
