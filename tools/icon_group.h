// Byte layouts of icon directories: the RT_GROUP_ICON resource that names the
// RT_ICON images of an executable, and the .ico file that carries the images
// inline. Plain code, little-endian, no padding.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zelkor::tools {

// Square edge lengths of the images an embedded icon is made of, in order; the
// image of kIconSizes[i] gets the resource id i + 1.
inline constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

struct IconImageEntry {
    int size = 0;                 // square edge in pixels, 1 to 256
    std::uint32_t byte_count = 0; // length of the image data
    std::uint16_t id = 0;         // RT_ICON resource id
};

inline constexpr std::size_t kIconGroupHeaderSize = 6;
inline constexpr std::size_t kIconGroupEntrySize = 14;
inline constexpr std::size_t kIcoFileEntrySize = 16;

// The RT_GROUP_ICON data for these images (32 bits per pixel, one plane), or
// nothing when a size is outside 1..256 or there are more than 65535 images.
std::optional<std::vector<std::uint8_t>> build_icon_group(std::span<const IconImageEntry> images);

struct IcoImage {
    int size = 0; // square edge in pixels, 1 to 256
    std::span<const std::uint8_t> data;
};

// A complete .ico file holding these images after its directory, in order; nothing
// under the same conditions as build_icon_group or when the file would pass 4 GiB.
std::optional<std::vector<std::uint8_t>> build_ico_file(std::span<const IcoImage> images);

} // namespace zelkor::tools
