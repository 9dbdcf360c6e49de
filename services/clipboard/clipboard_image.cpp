#include "services/clipboard/clipboard_image.h"

#include <wincrypt.h>

#include "services/clipboard/clipboard_formats.h"
#include "services/clipboard/clipboard_text.h"
#include "common/diagnostics.h"
#include "common/utf8.h"
#include "common/win_handles.h"

namespace zelkor::clipboard {
namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

UniqueGlobal bytes_of_base64(std::string_view base64) {
    DWORD size = 0;
    if (base64.empty() || base64.size() > MAXDWORD ||
        !CryptStringToBinaryA(base64.data(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64,
                              nullptr, &size, nullptr, nullptr) ||
        size == 0)
        return {};
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return {};
    const LockedGlobal bytes(block.get());
    if (!bytes.data() ||
        !CryptStringToBinaryA(base64.data(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64,
                              static_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr))
        return {};
    return block;
}

// A stream made on a global block frees the block when it goes.
tools::UniqueGdipImage image_from_bytes(UniqueGlobal block) {
    IStream* raw = nullptr;
    if (!check_hr(CreateStreamOnHGlobal(block.get(), TRUE, &raw), "CreateStreamOnHGlobal") || !raw)
        return {};
    block.release();
    GpBitmap* bitmap = nullptr;
    const Status status = GdipCreateBitmapFromStream(raw, &bitmap);
    raw->Release(); // the image keeps its own reference to the stream
    tools::UniqueGdipImage image(bitmap);
    if (status != Ok) return {};
    return image;
}

// The field's text is given back as soon as it is decoded, before the image's
// pixels are made.
tools::UniqueGdipImage image_of_field(std::string field) {
    if (may_name_file(field)) {
        const std::wstring path = to_utf16(field);
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return tools::load_image(path);
    }
    UniqueGlobal bytes = bytes_of_base64(base64_part(field));
    std::string().swap(field);
    return bytes ? image_from_bytes(std::move(bytes)) : tools::UniqueGdipImage{};
}

UniqueGlobal dib_of(GpImage* image) {
    auto* bitmap = static_cast<GpBitmap*>(image);
    UINT width = 0, height = 0;
    if (GdipGetImageWidth(image, &width) != Ok || GdipGetImageHeight(image, &height) != Ok ||
        width == 0 || height == 0)
        return {};
    const GpRect all{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    BitmapData bits{};
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB, &bits) != Ok)
        return {};
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, dib_size(width, height)));
    if (block) {
        const LockedGlobal to(block.get());
        if (to.data())
            write_dib(static_cast<std::uint8_t*>(to.data()), width, height,
                      static_cast<const std::uint8_t*>(bits.Scan0), bits.Stride);
        else
            block.reset();
    }
    GdipBitmapUnlockBits(bitmap, &bits);
    return block;
}

} // namespace

UniqueGlobal dib_of_image_field(std::string field) {
    if (!tools::start_gdiplus()) return {};
    const tools::UniqueGdipImage image = image_of_field(std::move(field));
    if (!image) return {};
    return dib_of(image.get());
}

std::optional<DecodedBitmap> decode_bitmap(HBITMAP bitmap) {
    if (!tools::start_gdiplus() || !tools::png_encoder()) return std::nullopt;
    GpBitmap* raw = nullptr;
    const Status status = GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &raw);
    DecodedBitmap decoded{{}, tools::UniqueGdipImage(raw)};
    if (status != Ok) return std::nullopt;
    if (GdipGetImageWidth(raw, &decoded.width) != Ok ||
        GdipGetImageHeight(raw, &decoded.height) != Ok)
        return std::nullopt;
    return decoded;
}

std::optional<DecodedBitmap> decode_argb_dib(std::string_view block) {
    if (!tools::start_gdiplus() || !tools::png_encoder()) return std::nullopt;
    std::optional<ArgbImage> argb = argb_of_dib(block);
    if (!argb || argb->width > 0x1fffffff || argb->height > 0x7fffffff) return std::nullopt;
    DecodedBitmap decoded;
    decoded.pixels = std::move(argb->pixels);
    decoded.width = argb->width;
    decoded.height = argb->height;
    GpBitmap* raw = nullptr;
    const Status status =
        GdipCreateBitmapFromScan0(static_cast<INT>(decoded.width), static_cast<INT>(decoded.height),
                                  static_cast<INT>(decoded.width * 4), PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(decoded.pixels.data()), &raw);
    decoded.image = tools::UniqueGdipImage(raw);
    if (status != Ok || !decoded.image) return std::nullopt;
    return decoded;
}

bool save_png(const DecodedBitmap& bitmap, const std::wstring& path) {
    return GdipSaveImageToFile(bitmap.image.get(), path.c_str(), tools::png_encoder(), nullptr) ==
           Ok;
}

} // namespace zelkor::clipboard
