// Images between the clipboard and GDI+: an image field (a file, a "data:" URL
// or bare Base64) turned into a CF_DIB block, and a clipboard bitmap saved as
// a PNG file. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/win_handles.h"
#include "tools/icon_images.h"

namespace zelkor::clipboard {

// The CF_DIB block of the image an image field names, made in global memory
// for the clipboard; the field's text is freed once decoded. Empty when GDI+
// cannot start or the field does not load as an image.
UniqueGlobal dib_of_image_field(std::string field);

// A clipboard image decoded by GDI+ (no palette), ready to be saved.
struct DecodedBitmap {
    std::vector<std::uint32_t> pixels; // what `image` shows, when it was made from a DIB
    tools::UniqueGdipImage image;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// Nothing when GDI+ cannot start, has no PNG encoder or cannot decode it.
// A bitmap handle gives no alpha (GDI+ reads it as 32bppRGB).
std::optional<DecodedBitmap> decode_bitmap(HBITMAP bitmap);
// A 32-bit CF_DIB or CF_DIBV5 block, alpha kept (see argb_of_dib); nothing
// for other kinds of DIB, which decode_bitmap reads.
std::optional<DecodedBitmap> decode_argb_dib(std::string_view block);
bool save_png(const DecodedBitmap& bitmap, const std::wstring& path);

} // namespace zelkor::clipboard
