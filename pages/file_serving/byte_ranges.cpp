#include "pages/file_serving/byte_ranges.h"

#include <limits>

namespace zelkor::file_serving {
namespace {

constexpr std::string_view kUnit = "bytes=";

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoll without the overflow: white space, a sign, digits; saturates.
std::int64_t read_integer(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value > (kMax - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

ByteRange whole_file(std::uint64_t size) {
    return ByteRange{200, 0, size, size};
}

} // namespace

std::string ByteRange::content_range() const {
    return "bytes " + std::to_string(start) + "-" + std::to_string(end()) + "/" +
           std::to_string(total);
}

ByteRange byte_range(std::string_view range_header, std::uint64_t size) {
    if (!range_header.starts_with(kUnit)) return whole_file(size);
    const std::string_view spec = range_header.substr(kUnit.size());
    const std::int64_t start = read_integer(spec);
    if (start < 0 || static_cast<std::uint64_t>(start) >= size) return whole_file(size);
    const std::uint64_t last = size - 1;
    std::uint64_t end = last;
    const std::size_t dash = spec.find('-');
    if (dash != std::string_view::npos && dash + 1 < spec.size()) {
        const std::int64_t asked = read_integer(spec.substr(dash + 1));
        if (asked >= start && static_cast<std::uint64_t>(asked) < size)
            end = static_cast<std::uint64_t>(asked);
    }
    const auto first = static_cast<std::uint64_t>(start);
    return ByteRange{206, first, end - first + 1, size};
}

std::string_view reason_phrase(const ByteRange& range) {
    return range.status == 206 ? "Partial Content" : "OK";
}

std::string response_headers(const ByteRange& range) {
    std::string headers = "Access-Control-Allow-Origin: *\nAccept-Ranges: bytes\nContent-Length: " +
                          std::to_string(range.length);
    if (range.status == 206) headers += "\nContent-Range: " + range.content_range();
    return headers;
}

} // namespace zelkor::file_serving
