#include "pages/file_serving/part_window.h"

#include <algorithm>
#include <limits>

namespace zelkor::file_serving {

std::uint64_t PartWindow::readable(std::uint64_t wanted) const {
    if (position >= length) return 0;
    return std::min(wanted, length - position);
}

std::optional<std::uint64_t> PartWindow::sought(SeekOrigin origin, std::int64_t move) const {
    const std::uint64_t base = origin == SeekOrigin::start     ? 0
                               : origin == SeekOrigin::current ? position
                                                               : length;
    if (move < 0) {
        // Negating the lowest int64 overflows; its magnitude still fits 64 bits.
        const std::uint64_t back = static_cast<std::uint64_t>(-(move + 1)) + 1;
        if (back > base) return std::nullopt;
        return base - back;
    }
    const auto forward = static_cast<std::uint64_t>(move);
    if (forward > std::numeric_limits<std::uint64_t>::max() - base) return std::nullopt;
    return base + forward;
}

} // namespace zelkor::file_serving
