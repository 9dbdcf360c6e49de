// Images between the clipboard and GDI+: an image field (a file, a "data:" URL
// or bare Base64) turned into a CF_DIB block, and a clipboard bitmap saved as
// a PNG file. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/win_handles.h"
#include "tools/icon_images.h"

namespace zelkor::clipboard {

// The CF_DIB block of the image an image field names, made in global memory
// for the clipboard; the field's text is freed once decoded. Empty when GDI+
// cannot start or the field does not load as an image.
UniqueGlobal dib_of_image_field(std::string field);

// A clipboard bitmap decoded by GDI+ (no palette), ready to be saved.
struct DecodedBitmap {
    tools::UniqueGdipImage image;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// Nothing when GDI+ cannot start, has no PNG encoder or cannot decode it.
std::optional<DecodedBitmap> decode_bitmap(HBITMAP bitmap);
bool save_png(const DecodedBitmap& bitmap, const std::wstring& path);

} // namespace zelkor::clipboard
