// The byte layouts the clipboard formats take: the "HTML Format" text and its
// fragment, a 32-bit CF_DIB from top-down ARGB rows, and the Base64 part of an
// image field (the CF_HDROP block is the shell data kit's). Plain code; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::clipboard {

// The offsets of an "HTML Format" text, in bytes from its start.
struct HtmlOffsets {
    int start_html = 0;
    int end_html = 0;
    int start_fragment = 0;
    int end_fragment = 0;
};
HtmlOffsets html_offsets(std::size_t fragment_bytes);

// The whole "HTML Format" text around the UTF-8 fragment, without the
// terminating 0 the clipboard block adds.
std::string html_format_text(std::string_view fragment);

// The fragment an "HTML Format" text marks with its StartFragment and
// EndFragment numbers; nothing when either is missing or they do not name a
// range inside the text.
std::optional<std::string_view> html_fragment(std::string_view text);

inline constexpr std::size_t kDibHeaderSize = 40;

// A CF_DIB block: a 40-byte header (positive height, 32 bits, no compression)
// and the rows bottom-up. `top` is the image's top row; each next row lies
// `stride` bytes on (negative for images stored bottom-up) and starts with
// `width` 4-byte pixels, copied as they are (alpha kept).
std::vector<std::uint8_t> dib_block(std::uint32_t width, std::uint32_t height,
                                    const std::uint8_t* top, std::ptrdiff_t stride);
// The same block written into `out`, which holds dib_size(width, height)
// bytes: the clipboard's own block, without a copy in between.
std::size_t dib_size(std::uint32_t width, std::uint32_t height);
void write_dib(std::uint8_t* out, std::uint32_t width, std::uint32_t height,
               const std::uint8_t* top, std::ptrdiff_t stride);

// An image as 0xAARRGGBB pixels (straight alpha), top row first.
struct ArgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// The pixels of a CF_DIB or CF_DIBV5 block from another program, read within
// its size: nothing unless it holds an uncompressed 32-bit image (BI_RGB, or
// BI_BITFIELDS with the masks 0xff0000, 0xff00, 0xff), rows bottom-up or top-down
// (negative height). Alpha is kept, except that an image whose alpha is 0
// everywhere, as GDI leaves it, is opaque.
std::optional<ArgbImage> argb_of_dib(std::string_view block);

// The Base64 text of an image field: what follows the first comma of a "data:"
// URL (nothing without a comma), otherwise the whole field.
std::string_view base64_part(std::string_view image_field);

} // namespace zelkor::clipboard
