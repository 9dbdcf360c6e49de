#include "services/queries/query_text.h"

#include <cstdio>

#include "common/json_text.h"

namespace zelkor::queries {
namespace {

const char* boolean(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::string idle_json(std::uint32_t now_tick, std::uint32_t last_input_tick) {
    // Unsigned arithmetic keeps the difference right across the 49.7-day wrap.
    const std::uint32_t idle_ms = now_tick - last_input_tick;
    char text[64];
    std::snprintf(text, sizeof text, "{\"seconds\":%.3f}", idle_ms / 1000.0);
    return text;
}

std::string battery_json(const PowerStatus& status) {
    if (status.battery_flag & 0x80) return "null";
    const std::string percent =
        status.life_percent == 255 ? "null" : std::to_string(status.life_percent);
    const std::string minutes =
        status.life_time == 0xFFFFFFFF ? "null" : std::to_string(status.life_time / 60);
    return "{\"percent\":" + percent + ",\"charging\":" + boolean(status.battery_flag & 8) +
           ",\"plugged\":" + boolean(status.ac_line_status == 1) +
           ",\"minutesRemaining\":" + minutes + "}";
}

std::string frontmost_name(std::string_view image_path) {
    std::string_view name = image_path;
    if (auto slash = name.find_last_of("\\/"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (auto ext = name.rfind(".exe"); ext != std::string_view::npos) name = name.substr(0, ext);
    return std::string(name);
}

std::string frontmost_json(const std::optional<std::string>& name, std::uint32_t pid) {
    return "{\"name\":" + (name ? json_string(*name) : std::string("null")) +
           ",\"bundleId\":null,\"pid\":" + std::to_string(pid) + "}";
}

} // namespace zelkor::queries
