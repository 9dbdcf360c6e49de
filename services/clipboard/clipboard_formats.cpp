#include "services/clipboard/clipboard_formats.h"

#include <cstdio>
#include <cstring>

#include "common/text_scan.h"
#include "services/kit/drop_files.h"

namespace zelkor::clipboard {
namespace {

constexpr std::string_view kHtmlOpening = "<html><body><!--StartFragment-->";
constexpr std::string_view kHtmlClosing = "<!--EndFragment--></body></html>";
// Every number is written with ten digits, so the header's length is fixed.
constexpr int kHtmlHeaderSize = 105;

using shell_data::put_u16;
using shell_data::put_u32;

std::optional<int> number_after(std::string_view text, std::string_view label) {
    const std::size_t at = text.find(label);
    if (at == std::string_view::npos) return std::nullopt;
    return text_atoi(text.substr(at + label.size()));
}

} // namespace

HtmlOffsets html_offsets(std::size_t fragment_bytes) {
    HtmlOffsets o;
    o.start_html = kHtmlHeaderSize;
    o.start_fragment = o.start_html + static_cast<int>(kHtmlOpening.size());
    o.end_fragment = o.start_fragment + static_cast<int>(fragment_bytes);
    o.end_html = o.end_fragment + static_cast<int>(kHtmlClosing.size());
    return o;
}

std::string html_format_text(std::string_view fragment) {
    const HtmlOffsets o = html_offsets(fragment.size());
    char header[kHtmlHeaderSize + 1];
    std::snprintf(header, sizeof header,
                  "Version:0.9\r\nStartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\n"
                  "EndFragment:%010d\r\n",
                  o.start_html, o.end_html, o.start_fragment, o.end_fragment);
    std::string text(header);
    text += kHtmlOpening;
    text += fragment;
    text += kHtmlClosing;
    return text;
}

std::optional<std::string_view> html_fragment(std::string_view text) {
    const auto start = number_after(text, "StartFragment:");
    const auto end = number_after(text, "EndFragment:");
    if (!start || !end || *start < 0 || *start >= *end ||
        static_cast<std::size_t>(*end) > text.size())
        return std::nullopt;
    return text.substr(static_cast<std::size_t>(*start), static_cast<std::size_t>(*end - *start));
}

std::size_t dib_size(std::uint32_t width, std::uint32_t height) {
    return kDibHeaderSize + std::size_t{width} * 4 * height;
}

void write_dib(std::uint8_t* out, std::uint32_t width, std::uint32_t height,
               const std::uint8_t* top, std::ptrdiff_t stride) {
    std::vector<std::uint8_t> header;
    put_u32(header, kDibHeaderSize);
    put_u32(header, width);
    put_u32(header, height); // positive: the rows run bottom-up
    put_u16(header, 1);      // planes
    put_u16(header, 32);     // bits per pixel
    for (int i = 0; i < 6; ++i)
        put_u32(header, 0); // BI_RGB, image size, resolution, colour counts
    std::memcpy(out, header.data(), header.size());
    out += header.size();
    const std::size_t row_bytes = std::size_t{width} * 4;
    for (std::uint32_t row = height; row-- > 0; out += row_bytes)
        std::memcpy(out, top + static_cast<std::ptrdiff_t>(row) * stride, row_bytes);
}

std::vector<std::uint8_t> dib_block(std::uint32_t width, std::uint32_t height,
                                    const std::uint8_t* top, std::ptrdiff_t stride) {
    std::vector<std::uint8_t> block(dib_size(width, height));
    write_dib(block.data(), width, height, top, stride);
    return block;
}

namespace {

std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

} // namespace

std::optional<ArgbImage> argb_of_dib(std::string_view block) {
    if (block.size() < kDibHeaderSize) return std::nullopt;
    const std::uint32_t header = u32_at(block, 0);
    const auto width = static_cast<std::int32_t>(u32_at(block, 4));
    const auto height = static_cast<std::int32_t>(u32_at(block, 8));
    const std::uint32_t planes_and_bits = u32_at(block, 12);
    const std::uint32_t compression = u32_at(block, 16);
    const std::uint32_t colours = u32_at(block, 32);
    if (header < kDibHeaderSize || header > block.size() || width <= 0 || height == 0 ||
        planes_and_bits != (32u << 16 | 1u) ||
        (compression != kBiRgb && compression != kBiBitfields))
        return std::nullopt;
    std::uint64_t pixels_at = header;
    if (compression == kBiBitfields) {
        if (header == kDibHeaderSize) pixels_at += 12; // the masks follow the header
        if (block.size() < kDibHeaderSize + 12 || u32_at(block, 40) != 0xff0000 ||
            u32_at(block, 44) != 0xff00 || u32_at(block, 48) != 0xff)
            return std::nullopt;
    }
    pixels_at += std::uint64_t{colours} * 4;
    const std::uint64_t rows = height < 0 ? -std::int64_t{height} : height;
    const std::uint64_t row_bytes = std::uint64_t(width) * 4;
    if (pixels_at > block.size() || rows * row_bytes > block.size() - pixels_at)
        return std::nullopt;
    ArgbImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(rows);
    image.pixels.resize(static_cast<std::size_t>(rows) * image.width);
    bool any_alpha = false;
    for (std::uint64_t row = 0; row < rows; ++row) {
        const std::uint64_t stored = height < 0 ? row : rows - 1 - row;
        const std::size_t from = static_cast<std::size_t>(pixels_at + stored * row_bytes);
        std::uint32_t* to = &image.pixels[static_cast<std::size_t>(row) * image.width];
        for (std::uint32_t x = 0; x < image.width; ++x) {
            to[x] = u32_at(block, from + std::size_t{x} * 4);
            any_alpha = any_alpha || (to[x] >> 24) != 0;
        }
    }
    if (!any_alpha)
        for (std::uint32_t& pixel : image.pixels)
            pixel |= 0xff000000u;
    return image;
}

std::string_view base64_part(std::string_view image_field) {
    if (!image_field.starts_with("data:")) return image_field;
    const std::size_t comma = image_field.find(',');
    if (comma == std::string_view::npos) return {};
    return image_field.substr(comma + 1);
}

} // namespace zelkor::clipboard
