/*
 * Wraps the flat GDI+ API so that images go from a file or blank bitmap to PNG bytes in memory.
 * render_square_png draws a source into a new bitmap, encode_png saves that to a memory stream,
 * and stream_bytes copies the stream out. GDI+ must be started before anything else here is
 * called. Failures come back as empty results, and handles are owned by wrappers that release them
 * on each return path.
 */
#include "tools/icon_images.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace zelkor::tools {
namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

struct StreamTraits {
    static IStream* invalid() noexcept { return nullptr; }
    static void close(IStream* stream) noexcept { stream->Release(); }
};
using UniqueStream = UniqueResource<StreamTraits>;

std::optional<std::vector<std::uint8_t>> stream_bytes(IStream* stream) {
    // GlobalSize may exceed what was written (allocation granularity); the
    // stream's own size is the length of the file.
    STATSTG stat{};
    // STATFLAG_NONAME skips the name string, which the caller would otherwise have to free.
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return std::nullopt;
    HGLOBAL memory = nullptr;
    // The memory still belongs to the stream, so it is not freed here.
    if (FAILED(GetHGlobalFromStream(stream, &memory)) || !memory) return std::nullopt;
    const SIZE_T available = GlobalSize(memory);
    // Keeps the copy below from reading past the block.
    if (stat.cbSize.QuadPart > available) return std::nullopt;
    const auto length = static_cast<std::size_t>(stat.cbSize.QuadPart);
    const void* data = GlobalLock(memory);
    if (!data) return std::nullopt;
    std::vector<std::uint8_t> out(length);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (length) std::memcpy(out.data(), data, length);
    GlobalUnlock(memory);
    return out;
}

} // namespace

bool start_gdiplus() {
    // The lambda runs once and its result is kept, so a failed start is not retried.
    static const bool started = [] {
        ULONG_PTR token = 0;
        const GdiplusStartupInput input; // version 1, no debug callback, background thread on
        return GdiplusStartup(&token, &input, nullptr) == Ok;
    }();
    return started;
}

const CLSID* png_encoder() {
    // A miss is cached as well, so calling this before start_gdiplus would leave the encoder
    // unavailable for the whole process. The CLSID is copied out, and the returned pointer refers
    // to this static, not to the temporary storage.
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

UniqueGdipImage load_image(const std::wstring& path) {
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Ok) {
        if (bitmap) GdipDisposeImage(bitmap);
        return {};
    }
    return UniqueGdipImage(bitmap);
}

UniqueGdipImage new_argb_bitmap(int size) {
    GpBitmap* bitmap = nullptr;
    // A null pixel pointer makes GDI+ allocate and own the pixel memory.
    if (GdipCreateBitmapFromScan0(size, size, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok) {
        if (bitmap) GdipDisposeImage(bitmap);
        return {};
    }
    return UniqueGdipImage(bitmap);
}

std::optional<std::vector<std::uint8_t>> encode_png(GpImage* image, const CLSID& encoder) {
    IStream* raw = nullptr;
    // TRUE ties the memory to the stream, so releasing the stream frees it.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &raw)) || !raw) return std::nullopt;
    const UniqueStream stream(raw);
    if (GdipSaveImageToStream(image, stream.get(), &encoder, nullptr) != Ok) return std::nullopt;
    // The bytes are copied while the stream is still alive.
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
