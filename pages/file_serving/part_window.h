// Where a reader of one part of a file stands, as a stream limited to that
// part shows it: positions count from the part's first byte, reads stop at its
// end. Plain code; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace zelkor::file_serving {

enum class SeekOrigin { start, current, end };

struct PartWindow {
    std::uint64_t start = 0; // the part's first byte in the file
    std::uint64_t length = 0;
    std::uint64_t position = 0; // may lie past the end, as a stream's may

    // How many of `wanted` bytes a read from here gets: none past the end.
    std::uint64_t readable(std::uint64_t wanted) const;
    // Where in the file a read from here begins.
    std::uint64_t file_offset() const { return start + position; }
    // The position `move` bytes from `origin`; nothing before the part's
    // start or past what 64 bits hold.
    std::optional<std::uint64_t> sought(SeekOrigin origin, std::int64_t move) const;
};

} // namespace zelkor::file_serving
