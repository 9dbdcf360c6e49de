// What part of a file a "Range" request header asks for, and the status,
// reason and headers of the answer. Plain code; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkor::file_serving {

// Closed parts up to this long are copied into memory, so the runtime's reads
// never wait on the share; longer ones are read from the file through a stream
// limited to the part, so no large block is allocated or filled at once.
inline constexpr std::uint64_t kLongestCopiedRange = 16ull << 20;

struct ByteRange {
    int status = 200; // 200: the whole file; 206: the bytes start..end
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::uint64_t total = 0; // the file's size

    std::uint64_t end() const { return start + length - 1; }
    // A part that stops before the last byte: its body must end there.
    bool closed() const { return status == 206 && end() + 1 < total; }
    // A closed part short enough to be copied into memory.
    bool copied() const { return closed() && length <= kLongestCopiedRange; }
    // "bytes S-E/T".
    std::string content_range() const;
};

// "bytes=S-E", "bytes=S-": S and E read like atoll. The whole file (200) unless
// S lies inside the file; E past the end or before S means the last byte.
// Suffix ranges ("bytes=-500") and other units give the whole file.
ByteRange byte_range(std::string_view range_header, std::uint64_t size);

// "OK" or "Partial Content".
std::string_view reason_phrase(const ByteRange& range);

// "Access-Control-Allow-Origin: *\nAccept-Ranges: bytes\nContent-Length: N",
// and for a part "\nContent-Range: bytes S-E/T". No content type: the page's
// element decides what it plays.
std::string response_headers(const ByteRange& range);

} // namespace zelkor::file_serving
