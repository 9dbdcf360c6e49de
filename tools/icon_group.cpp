/*
 * Serialises icon directories byte by byte into a vector, so the layout does not depend on struct
 * padding or host byte order. Both builders share the header and the first twelve bytes of an
 * entry; they differ in how an entry refers to its image, by resource id or by file offset. Limits
 * are checked before values are narrowed, and a violation returns nothing instead of a partial
 * result.
 */
#include "tools/icon_group.h"

#include <limits>

namespace zelkor::tools {
namespace {

constexpr std::uint16_t kIconResourceType = 1;
constexpr int kMaxIconEdge = 256;

void put_u8(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
}
// Low byte first: 256 is written as 00 01.
void put_u16(std::vector<std::uint8_t>& out, unsigned value) {
    put_u8(out, value & 0xffu);
    put_u8(out, (value >> 8) & 0xffu);
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put_u16(out, value & 0xffffu);
    put_u16(out, value >> 16);
}

bool valid_edge(int size) {
    return size >= 1 && size <= kMaxIconEdge;
}

// The directory header and the part every entry shares: a 256-pixel edge does
// not fit in a byte and is stored as 0.
void put_header(std::vector<std::uint8_t>& out, std::size_t count) {
    put_u16(out, 0);
    put_u16(out, kIconResourceType);
    put_u16(out, static_cast<unsigned>(count));
}
// Writes twelve bytes. The caller must append the rest of the entry: a two-byte id makes 14 for a
// resource, a four-byte offset makes 16 for a file.
void put_entry_start(std::vector<std::uint8_t>& out, int size, std::uint32_t byte_count) {
    const unsigned edge = size == kMaxIconEdge ? 0u : static_cast<unsigned>(size);
    put_u8(out, edge);
    put_u8(out, edge);
    put_u8(out, 0); // colour count: not a palette image
    put_u8(out, 0);
    put_u16(out, 1);  // planes
    put_u16(out, 32); // bits per pixel
    put_u32(out, byte_count);
}

} // namespace

std::optional<std::vector<std::uint8_t>> build_icon_group(std::span<const IconImageEntry> images) {
    // The header stores the count in 16 bits, so a larger one would be cut silently.
    if (images.size() > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(kIconGroupHeaderSize + kIconGroupEntrySize * images.size());
    put_header(out, images.size());
    for (const IconImageEntry& image : images) {
        if (!valid_edge(image.size)) return std::nullopt;
        put_entry_start(out, image.size, image.byte_count);
        put_u16(out, image.id);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> build_ico_file(std::span<const IcoImage> images) {
    if (images.size() > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
    // Also the offset of the first image: seven images give 6 + 16 * 7 = 118.
    const std::uint64_t directory_size = kIconGroupHeaderSize + kIcoFileEntrySize * images.size();
    std::uint64_t total = directory_size;
    for (const IcoImage& image : images) {
        if (!valid_edge(image.size)) return std::nullopt;
        total += image.data.size();
    }
    // Once the total fits in 32 bits, so does each length and offset, which makes the casts below
    // lossless.
    if (total > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(total));
    put_header(out, images.size());
    // With two images of 100 and 200 bytes the directory takes 38, so the offsets are 38 and 138
    // and the file ends at 338.
    std::uint64_t offset = directory_size;
    for (const IcoImage& image : images) {
        put_entry_start(out, image.size, static_cast<std::uint32_t>(image.data.size()));
        put_u32(out, static_cast<std::uint32_t>(offset));
        offset += image.data.size();
    }
    // The data must follow in entry order, since the offsets were computed that way.
    for (const IcoImage& image : images)
        out.insert(out.end(), image.data.begin(), image.data.end());
    return out;
}

} // namespace zelkor::tools
