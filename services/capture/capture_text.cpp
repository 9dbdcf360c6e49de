#include "services/capture/capture_text.h"

#include "common/json_text.h"
#include "common/text_scan.h"
#include "wire/wire_text.h"

#include <vector>

namespace zelkor::capture {

int display_index(std::string_view text) {
    return text_atoi(text);
}

bool is_display(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

ThumbRequest read_thumb_request(std::string_view fields) {
    const std::vector<std::string> parts = wire::split_tabs(fields);
    ThumbRequest request;
    request.path = wire::wire_unescape(parts[0]);
    if (parts.size() > 1) {
        const int size = text_atoi(parts[1]);
        if (size >= 1) request.size = size;
    }
    return request;
}

std::string png_reply(std::string_view path, std::uint32_t width, std::uint32_t height) {
    return "{\"ok\":true,\"path\":" + json_string(path) + ",\"width\":" + std::to_string(width) +
           ",\"height\":" + std::to_string(height) + "}";
}

} // namespace zelkor::capture
