#include "services/capture/png_file.h"

#include "services/capture/pixel_alpha.h"
#include "common/diagnostics.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "tools/icon_images.h"

#include <optional>
#include <vector>

namespace zelkor::capture {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// GetTempFileNameW only avoids names whose ".tmp" file exists, and ours are
// deleted at once: a name that comes round again would overwrite a PNG the
// runtime still owns. Such a name's ".tmp" is kept until a free ".png" is found.
constexpr int kNameAttempts = 64;

// Keeps GDI+'s INT stride and the pixel count far from overflow; no display or
// thumbnail comes near it.
constexpr LONG kLargestSide = 0x7fff;

struct Pixels {
    std::vector<std::uint32_t> argb; // row by row from the top
    UINT width = 0;
    UINT height = 0;
    bool alpha = false;
};

// Only a 32-bit DIB section has alpha bytes of its own, and GetDIBits copies
// them when it converts to its own 32-bit layout. It also turns rows stored
// either way to top-down, which GetObject does not tell (its biHeight is always
// positive).
std::optional<Pixels> pixels_of(HBITMAP bitmap, BitmapAlpha alpha) {
    DIBSECTION section{};
    const int described = GetObjectW(bitmap, sizeof section, &section);
    if (described < static_cast<int>(sizeof(BITMAP))) return std::nullopt;
    const BITMAP& shape = section.dsBm;
    const LONG width = shape.bmWidth,
               height = shape.bmHeight < 0 ? -shape.bmHeight : shape.bmHeight;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return std::nullopt;
    Pixels pixels;
    pixels.width = static_cast<UINT>(width);
    pixels.height = static_cast<UINT>(height);
    pixels.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    pixels.alpha = alpha == BitmapAlpha::premultiplied &&
                   described == static_cast<int>(sizeof section) && shape.bmBitsPixel == 32;
    BITMAPINFO info = top_down_argb_format(width, height);
    const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc || GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(height), pixels.argb.data(), &info,
                         DIB_RGB_COLORS) != height) {
        log_win32_failure(GetLastError(), "GetDIBits");
        return std::nullopt;
    }
    if (pixels.alpha)
        straighten_premultiplied(pixels.argb);
    else
        make_opaque(pixels.argb);
    return pixels;
}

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

SavedPng save_bitmap_png(HBITMAP bitmap, BitmapAlpha alpha) {
    SavedPng saved;
    if (!bitmap || !tools::start_gdiplus()) return saved;
    const CLSID* encoder = tools::png_encoder();
    if (!encoder) return saved;
    std::optional<Pixels> pixels = pixels_of(bitmap, alpha);
    if (!pixels) return saved;
    // GdipCreateBitmapFromHBITMAP would read any bitmap as 32bppRGB and drop
    // the alpha.
    GpBitmap* raw = nullptr;
    const Status created =
        GdipCreateBitmapFromScan0(static_cast<INT>(pixels->width), static_cast<INT>(pixels->height),
                                  static_cast<INT>(pixels->width * 4),
                                  pixels->alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB,
                                  reinterpret_cast<BYTE*>(pixels->argb.data()), &raw);
    const tools::UniqueGdipImage image(raw);
    if (created != Ok || !image) return saved;
    const std::wstring path = new_png_temp_path();
    if (path.empty()) return saved;
    saved.width = pixels->width;
    saved.height = pixels->height;
    if (GdipSaveImageToFile(raw, path.c_str(), encoder, nullptr) == Ok)
        saved.path = to_utf8(path);
    else if (!DeleteFileW(path.c_str()))
        log_win32_failure(GetLastError(), "DeleteFileW(unsaved PNG)");
    return saved;
}

} // namespace zelkor::capture
