// File URL paths and byte ranges on arbitrary text: no crash or sanitizer
// report; a path is only ever a share path without NUL bytes; a range always
// lies inside the file, agrees with its own headers, and only a closed one
// short enough is copied into memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "pages/file_serving/byte_ranges.h"
#include "pages/file_serving/unc_paths.h"

using namespace zelkor::file_serving;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto path = unc_path_of(input)) {
        if (!input.starts_with("file://") || input.size() < 8 || input[7] == '/') std::abort();
        if (!is_share_path(*path) || path->find('\0') != std::string::npos) std::abort();
        if (path->find('/') != std::string::npos) std::abort();
        if (path->starts_with("\\\\?\\") || path->starts_with("\\\\.\\")) std::abort();
    }
    if (percent_decoded(input).size() > input.size()) std::abort();

    // The first eight bytes pick the file size, the rest is the header.
    if (size < 8) return 0;
    std::uint64_t file_size = 0;
    std::memcpy(&file_size, data, 8);
    if (data[0] & 1) file_size %= 4096; // small files too, where the edges are
    const std::string_view header = input.substr(8);
    const ByteRange range = byte_range(header, file_size);
    if (range.total != file_size) std::abort();
    if (range.status == 200) {
        if (range.start != 0 || range.length != file_size || range.copied()) std::abort();
    } else if (range.status == 206) {
        if (!header.starts_with("bytes=")) std::abort();
        if (range.length == 0 || range.start >= file_size) std::abort();
        if (range.end() >= file_size || range.end() < range.start) std::abort();
        if (range.copied() && (!range.closed() || range.length > kLongestCopiedRange)) std::abort();
        const std::string headers = response_headers(range);
        if (headers.find("Content-Length: " + std::to_string(range.length) + "\n") ==
            std::string::npos)
            std::abort();
        if (!headers.ends_with("\nContent-Range: " + range.content_range())) std::abort();
    } else {
        std::abort();
    }
    return 0;
}
