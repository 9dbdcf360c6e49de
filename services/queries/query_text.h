// The answer texts of the GET keys this area answers itself ("idle",
// "battery", "frontmost"): the JSON each prints from the numbers the platform
// side gathered. Plain code; the Win32 reads live in queries.cpp. UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor::queries {

std::string idle_json(std::uint32_t now_tick, std::uint32_t last_input_tick);

// SYSTEM_POWER_STATUS as the system fills it.
struct PowerStatus {
    std::uint8_t ac_line_status = 255;
    std::uint8_t battery_flag = 255;
    std::uint8_t life_percent = 255;
    std::uint32_t life_time = 0xFFFFFFFF; // seconds
};
std::string battery_json(const PowerStatus& status);

// The image path's file name, cut at its last ".exe" (exactly that case).
std::string frontmost_name(std::string_view image_path);
std::string frontmost_json(const std::optional<std::string>& name, std::uint32_t pid);

} // namespace zelkor::queries
