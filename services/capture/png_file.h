// Saving a bitmap as a new PNG file in the temporary folder, for CAPTURE and
// THUMB. GDI+ is the tools area's one start and encoder. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace zelkor::capture {

// The written file (UTF-8) and the image's size; an empty path when GDI+, the
// temporary name or the save failed. The caller owns the file.
struct SavedPng {
    std::string path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// What the bitmap's alpha bytes hold. Only a 32-bit DIB section carries alpha
// of its own; any other bitmap is saved opaque either way.
enum class BitmapAlpha {
    none,          // a screen copy: opaque, whatever the bytes hold
    premultiplied, // the shell's images (see straighten_premultiplied)
};
// The bitmap must not be selected into a device context.
SavedPng save_bitmap_png(HBITMAP bitmap, BitmapAlpha alpha);

// A fresh "zkp" temporary name with ".png" appended, made as an empty file so
// that no other request takes it; empty on failure. The empty files
// GetTempFileNameW makes are removed again.
std::wstring new_png_temp_path();

} // namespace zelkor::capture
