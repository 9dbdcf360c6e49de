#include "services/clipboard/clipboard_text.h"

#include "common/json_text.h"
#include "wire/events.h"

namespace zelkor::clipboard {

WriteRequest write_request_of(std::vector<std::string> fields) {
    WriteRequest request;
    auto field = [&](std::size_t i) {
        return i < fields.size() ? std::move(fields[i]) : std::string();
    };
    request.text = field(0);
    request.html = field(1);
    request.image = field(2);
    request.color = field(3);
    for (std::size_t i = 4; i < fields.size(); ++i)
        if (!fields[i].empty()) request.paths.push_back(std::move(fields[i]));
    return request;
}

bool may_name_file(std::string_view image_field) {
    constexpr std::size_t kLongestPathBytes = 32767 * 3;
    return !image_field.empty() && image_field.size() <= kLongestPathBytes;
}

std::string count_answer(std::uint32_t sequence) {
    return "{\"changeCount\":" + std::to_string(sequence) + "}";
}

std::string busy_answer(std::uint32_t sequence) {
    return "{\"kind\":\"empty\",\"changeCount\":" + std::to_string(sequence) + "}";
}

std::string read_answer(std::uint32_t sequence, const ReadResult& found) {
    return "{\"kind\":\"" + found.kind + "\",\"changeCount\":" + std::to_string(sequence) +
           ",\"text\":" + found.text + ",\"html\":" + found.html + ",\"paths\":" + found.paths +
           ",\"image\":" + found.image + ",\"imageSize\":" + found.image_size +
           ",\"color\":null,\"concealed\":false,\"sourceApp\":null,\"sourceURL\":null}";
}

std::string image_size_json(std::uint32_t width, std::uint32_t height) {
    return "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}";
}

std::string image_file_name(std::uint32_t process_id, std::uint32_t sequence) {
    return "zelkor-clip-" + std::to_string(process_id) + "-" + std::to_string(sequence) + ".png";
}

std::optional<std::string> Watch::poll(std::uint32_t sequence, std::uint32_t own_write) {
    if (sequence == last_seen_) return std::nullopt;
    last_seen_ = sequence;
    return wire::events::kClipchange + std::to_string(sequence) + " " +
           (sequence == own_write ? "1" : "0");
}

} // namespace zelkor::clipboard
