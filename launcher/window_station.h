// The window-station rule of the normal mode, kept apart from the Win32 reading.
#pragma once

#include <cstdint>
#include <optional>

namespace zelkor::launcher {

inline constexpr std::uint32_t kStationVisibleFlag = 1; // WSF_VISIBLE

// Only a station whose flags could be read and lack the visible bit stops
// start-up; a station that cannot be read lets it go on.
constexpr bool station_is_invisible(std::optional<std::uint32_t> flags) {
    return flags && (*flags & kStationVisibleFlag) == 0;
}

} // namespace zelkor::launcher
