// The plain side of CAPTURE and THUMB: reading their fields and the reply
// texts. Standard C++ only; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelkor::capture {

inline constexpr std::string_view kNoSuchDisplay = "{\"ok\":false,\"error\":\"no such display\"}";
inline constexpr std::string_view kCaptureFailed = "{\"ok\":false,\"error\":\"capture failed\"}";
inline constexpr std::string_view kNoThumbnail = "{\"ok\":false,\"error\":\"no thumbnail\"}";

// The square a thumbnail is fitted into when the request names no usable size.
inline constexpr int kDefaultThumbSize = 256;

// The display index of a CAPTURE (the dispatcher gives "0" when none was sent);
// whether it names one of `count` displays.
int display_index(std::string_view text);
bool is_display(int index, std::size_t count);

// THUMB's fields: the path, unescaped, and the size (absent or below 1: the
// default).
struct ThumbRequest {
    std::string path;
    int size = kDefaultThumbSize;
};
ThumbRequest read_thumb_request(std::string_view fields);

// The success reply of both requests.
std::string png_reply(std::string_view path, std::uint32_t width, std::uint32_t height);

} // namespace zelkor::capture
