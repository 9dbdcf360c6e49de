// The GDI+ side of the icon tool: starting GDI+, finding the PNG encoder, loading
// an image, turning it into square PNG images, and the image-file icon loader.
// Used by the one-shot icon mode and the icon generator, both single-threaded,
// and by the areas that read images on the UI thread.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/gdiplus_owners.h"
#include "common/win_handles.h"

namespace zelkor::tools {

using zelkor::UniqueGdipBrush;
using zelkor::UniqueGdipGraphics;
using zelkor::UniqueGdipImage;
using zelkor::UniqueGdipPen;

// Starts GDI+ on the first call; it stays up for the rest of the process.
bool start_gdiplus();

// The encoder for "image/png", looked up once; null when GDI+ has none.
const CLSID* png_encoder();

// Any format GDI+ decodes; empty on failure.
UniqueGdipImage load_image(const std::wstring& path);

// One icon at the image's own size, or none when GDI+ cannot start or decode
// the file. GDI+ is delay-loaded, so it is mapped only when such an image is read.
UniqueIcon icon_from_image_file(const std::wstring& path);

// An empty size x size 32-bit ARGB bitmap.
UniqueGdipImage new_argb_bitmap(int size);

// The complete PNG file of the image.
std::optional<std::vector<std::uint8_t>> encode_png(Gdiplus::GpImage* image, const CLSID& encoder);

// The whole source drawn into a size x size ARGB square with high-quality bicubic
// interpolation (the aspect ratio is not kept), as a PNG file.
std::optional<std::vector<std::uint8_t>> render_square_png(Gdiplus::GpImage* source, int size,
                                                           const CLSID& encoder);

} // namespace zelkor::tools
