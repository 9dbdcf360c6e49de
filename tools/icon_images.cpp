#include "tools/icon_images.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/com_ptr.h"

namespace zelkor::tools {
namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

std::optional<std::vector<std::uint8_t>> stream_bytes(IStream* stream) {
    // GlobalSize may exceed what was written (allocation granularity); the
    // stream's own size is the length of the file.
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return std::nullopt;
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &memory)) || !memory) return std::nullopt;
    const SIZE_T available = GlobalSize(memory);
    if (stat.cbSize.QuadPart > available) return std::nullopt;
    const auto length = static_cast<std::size_t>(stat.cbSize.QuadPart);
    const LockedGlobal data(memory);
    if (!data.data()) return std::nullopt;
    std::vector<std::uint8_t> out(length);
    if (length) std::memcpy(out.data(), data.data(), length);
    return out;
}

} // namespace

bool start_gdiplus() {
    // One start for the process, never shut down: images and icons made with
    // GDI+ by any area are used until exit.
    static const bool started = [] {
        ULONG_PTR token = 0;
        const GdiplusStartupInput input; // version 1, no debug callback, background thread on
        return GdiplusStartup(&token, &input, nullptr) == Ok;
    }();
    return started;
}

const CLSID* png_encoder() {
    // The system's codec list is the same for the whole process.
    static const std::optional<CLSID> found = []() -> std::optional<CLSID> {
        UINT count = 0, bytes = 0;
        if (GdipGetImageEncodersSize(&count, &bytes) != Ok || count == 0 || bytes == 0)
            return std::nullopt;
        // ImageCodecInfo records are followed by the strings they point into.
        std::vector<std::max_align_t> storage(bytes / sizeof(std::max_align_t) + 1);
        // The storage is made of max_align_t so the records are properly aligned, and the extra
        // element rounds up: with 16-byte elements, 1000 bytes need 62 + 1.
        auto* codecs = reinterpret_cast<ImageCodecInfo*>(storage.data());
        if (GdipGetImageEncoders(count, bytes, codecs) != Ok) return std::nullopt;
        for (UINT i = 0; i < count; ++i) {
            if (codecs[i].MimeType && std::wstring_view(codecs[i].MimeType) == L"image/png")
                return codecs[i].Clsid;
        }
        return std::nullopt;
    }();
    return found ? &*found : nullptr;
}

// A failed call may still have made a bitmap: it goes with the owner.
UniqueGdipImage load_image(const std::wstring& path) {
    GpBitmap* bitmap = nullptr;
    const Status status = GdipCreateBitmapFromFile(path.c_str(), &bitmap);
    UniqueGdipImage image(bitmap);
    if (status != Ok) return {};
    return image;
}

UniqueIcon icon_from_image_file(const std::wstring& path) {
    if (!start_gdiplus()) return {};
    const UniqueGdipImage image = load_image(path);
    if (!image) return {};
    HICON icon = nullptr;
    if (GdipCreateHICONFromBitmap(static_cast<GpBitmap*>(image.get()), &icon) != Ok) return {};
    return UniqueIcon(icon);
}

UniqueGdipImage new_argb_bitmap(int size) {
    GpBitmap* bitmap = nullptr;
    const Status status =
        GdipCreateBitmapFromScan0(size, size, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    UniqueGdipImage image(bitmap);
    if (status != Ok) return {};
    return image;
}

std::optional<std::vector<std::uint8_t>> encode_png(GpImage* image, const CLSID& encoder) {
    com_ptr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !stream) return std::nullopt;
    if (GdipSaveImageToStream(image, stream.get(), &encoder, nullptr) != Ok) return std::nullopt;
    return stream_bytes(stream.get());
}

std::optional<std::vector<std::uint8_t>> render_square_png(GpImage* source, int size,
                                                           const CLSID& encoder) {
    const UniqueGdipImage square = new_argb_bitmap(size);
    if (!square) return std::nullopt;
    {
        GpGraphics* raw = nullptr;
        if (GdipGetImageGraphicsContext(square.get(), &raw) != Ok || !raw) return std::nullopt;
        const UniqueGdipGraphics graphics(raw);
        // The mode affects only later drawing, so it has to be set before the draw call.
        if (GdipSetInterpolationMode(graphics.get(), InterpolationModeHighQualityBicubic) != Ok ||
            GdipDrawImageRectI(graphics.get(), source, 0, 0, size, size) != Ok)
            return std::nullopt;
    } // the graphics is released before the bitmap is encoded
    return encode_png(square.get(), encoder);
}

} // namespace zelkor::tools
