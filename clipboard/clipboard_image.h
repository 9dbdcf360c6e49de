// Images between the clipboard and GDI+: an image field (a file, a "data:" URL
// or bare Base64) turned into a CF_DIB block, and a clipboard bitmap saved as
// a PNG file. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelkor::clipboard {

// Nothing when GDI+ cannot start or the field does not load as an image.
std::optional<std::vector<std::uint8_t>> dib_of_image_field(const std::string& field);

struct SavedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// Decodes the bitmap (no palette) and, when `save` is set, writes it to `path`
// as PNG; nothing when GDI+, its PNG encoder, the decoding or the save fails.
std::optional<SavedImage> bitmap_as_png(HBITMAP bitmap, const std::wstring& path, bool save);

} // namespace zelkor::clipboard
