/*
 * Checks the arithmetic and text rules behind serving files from network shares, without opening a
 * file. A file URL is decoded and turned into a share path or refused, a Range header becomes a
 * start, length, status and response headers, and a window keeps reads and seeks relative to one
 * part of a file. The range tests share a row type and helpers that build the exact header text
 * expected. The tables state edge cases as rows, so a changed rule shows up as a failed row naming
 * its input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pages/file_serving/byte_ranges.h"
#include "pages/file_serving/part_window.h"
#include "pages/file_serving/unc_paths.h"

namespace zelkor::file_serving {
namespace {

// Decoding takes effect before the path is split and checked, so "nas%5Cmusic" yields server "nas"
// and share "music", and an encoded "c%24" is refused like "c$". A dot or space after the "$"
// doesn't change that. "?" and "#" stay part of the file name instead of starting a query or
// fragment, and the scheme must be lower case.
TEST(FileServingPaths, UrlToSharePath) {
    struct Row {
        std::string uri;
        // Empty when the URL gives no share path; that differs from a path that is an empty
        // string.
        std::optional<std::string> path;
    };
    const std::vector<Row> rows = {
        {"file://nas/music/a%20b.mp3", "\\\\nas\\music\\a b.mp3"},
        {"file://NAS-2.lan/Music/x.flac", "\\\\NAS-2.lan\\Music\\x.flac"},
        {"file://nas/music/dir/song.mp3?t=5#frag", "\\\\nas\\music\\dir\\song.mp3?t=5#frag"},
        {"file://nas/music%2Fsub/a.mp3", "\\\\nas\\music\\sub\\a.mp3"},
        {"file://nas/m%C3%BCsik/%e2%82%ac.mp3", "\\\\nas\\m\xC3\xBCsik\\\xE2\x82\xAC.mp3"},
        {"file://nas/music/100%", "\\\\nas\\music\\100%"},
        {"file://nas/music/a%4", "\\\\nas\\music\\a%4"},
        {"file://nas/music/a%4z.mp3", "\\\\nas\\music\\a\x04.mp3"},
        {"file://nas/music", "\\\\nas\\music"},
        // No host: left to WebView2.
        {"file:///C:/x.mp3", std::nullopt},
        {"file:///", std::nullopt},
        {"file://", std::nullopt},
        {"file:/nas/music/a.mp3", std::nullopt},
        {"https://nas/music/a.mp3", std::nullopt},
        {"FILE://nas/music/a.mp3", std::nullopt},
        // Device and drive paths are not shares, encoded or not.
        {"file://?/C:/Users/u/a.txt", std::nullopt},
        {"file://./C:/Users/u/a.txt", std::nullopt},
        {"file://./pipe/x", std::nullopt},
        {"file://%3F/C:/Users/u/a.txt", std::nullopt},
        {"file://%2E/PhysicalDrive0", std::nullopt},
        {"file://../music/a.mp3", std::nullopt},
        {"file://C:/Users/u/a.txt", std::nullopt},
        {"file://nas:445/music/a.mp3", std::nullopt},
        {"file://nas%5C/music/a.mp3", std::nullopt},
        {"file://nas%5Cmusic/a.mp3", "\\\\nas\\music\\a.mp3"},
        {"file://user@nas/music/a.mp3", std::nullopt},
        // A server and a share are both needed.
        {"file://nas", std::nullopt},
        {"file://nas/", std::nullopt},
        {"file://nas//music/a.mp3", std::nullopt},
        {"file://%20/music/a.mp3", std::nullopt},
        // A NUL would end the Windows path early and name another file.
        {"file://nas/music/secret.txt%00.mp3", std::nullopt},
        {"file://nas/music/a%zz.mp3", std::nullopt},
        // Administrative and hidden shares ("c$", "ADMIN$", "IPC$") are never served.
        {"file://127.0.0.1/c$/Windows/win.ini", std::nullopt},
        {"file://127.0.0.1/C$/Windows/win.ini", std::nullopt},
        {"file://nas/ADMIN$/system.ini", std::nullopt},
        {"file://nas/IPC$", std::nullopt},
        {"file://nas/backup$/a.mp3", std::nullopt},
        {"file://127.0.0.1/c%24/Windows/win.ini", std::nullopt},
        {"file://127.0.0.1/c$./Windows/win.ini", std::nullopt},
        {"file://127.0.0.1/c$%20/Windows/win.ini", std::nullopt},
        {"file://nas%5Cc$/Windows/win.ini", std::nullopt},
        {"file://nas/$", std::nullopt},
        // A "$" elsewhere is an ordinary character.
        {"file://nas/music/c$/a.mp3", "\\\\nas\\music\\c$\\a.mp3"},
        {"file://nas/$music/a.mp3", "\\\\nas\\$music\\a.mp3"},
        {"file://nas/mu$ic/a$.mp3", "\\\\nas\\mu$ic\\a$.mp3"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(unc_path_of(row.uri), row.path) << row.uri;
}

// A "%" is decoded only if two characters follow, so "%" and "%4" stay as they are. Reading the
// digits stops at the first bad one: "%7g" gives 7 and "%g7" gives 0. Both characters are used up
// either way, so in "%%41" the first "%" takes "%4" as zero and leaves "1".
TEST(FileServingPaths, PercentDecoding) {
    struct Row {
        std::string text, decoded;
    };
    // Results holding a NUL are built with an explicit length, because a string made from a plain
    // literal would end at the NUL. The literal "\0" "1" is split so that the compiler doesn't
    // read "\01" as one octal escape.
    const std::vector<Row> rows = {
        {"", ""},
        {"plain", "plain"},
        {"a%20b", "a b"},
        {"%41%42", "AB"},
        {"%4a%4A", "JJ"},
        {"%%41", std::string("\0"
                             "1",
                             2)},
        {"%", "%"},
        {"%4", "%4"},
        {"x%41", "xA"},
        {"%7g", "\x07"},
        {"%g7", std::string("\0", 1)},
        {"%ff", "\xff"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(percent_decoded(row.text), row.decoded) << row.text;
}

struct RangeRow {
    std::string header;
    // The file's size, which goes into the call and is also the total expected back, for partial
    // and whole answers alike.
    std::uint64_t size;
    int status;
    std::uint64_t start, length;
    std::string headers;
};

// Runs each row through byte_range and then feeds the result to the header and reason functions,
// so the numbers and the text made from them are checked together. EXPECT lets one bad row show
// its mismatches without hiding later rows.
void expect_ranges(const std::vector<RangeRow>& rows) {
    for (const RangeRow& row : rows) {
        const ByteRange range = byte_range(row.header, row.size);
        const std::string what = "'" + row.header + "' on " + std::to_string(row.size);
        EXPECT_EQ(range.status, row.status) << what;
        EXPECT_EQ(range.start, row.start) << what;
        EXPECT_EQ(range.length, row.length) << what;
        EXPECT_EQ(range.total, row.size) << what;
        EXPECT_EQ(response_headers(range), row.headers) << what;
        // The rows use only statuses 200 and 206, so whatever isn't 206 is expected to read "OK".
        EXPECT_EQ(reason_phrase(range), row.status == 206 ? "Partial Content" : "OK") << what;
    }
}

// Both lines end in a newline, so another header can follow directly. The comparison is exact,
// which makes the order and the line breaks part of the expected result.
constexpr const char* kHead = "Access-Control-Allow-Origin: *\nAccept-Ranges: bytes\n";

std::string whole(std::uint64_t size) {
    // The text after kHead is made a std::string first, since two C strings can't be joined with
    // +. No newline follows the last header.
    return kHead + std::string("Content-Length: ") + std::to_string(size);
}
// The newline comes before Content-Range because the length line has none of its own.
// `content_range` holds first byte, last byte and size, as in "100-199/1000", and its last byte is
// inclusive.
std::string part(std::uint64_t length, const std::string& content_range) {
    return kHead + std::string("Content-Length: ") + std::to_string(length) +
           "\nContent-Range: bytes " + content_range;
}

TEST(FileServingRanges, StatusLengthAndHeaders) {
    // The last byte counts, so 100-199 is 100 bytes. An end past the file is cut to its last byte:
    // 50-500 of 100 gives 50 to 99. An end that is unreadable or below the start runs to the
    // file's end, and an unreadable start counts as 0. Of several ranges only the first is
    // answered. An empty file gets status 200 with length 0, since no first byte exists to start
    // from.
    expect_ranges({
        {"", 1000, 200, 0, 1000, whole(1000)},
        {"bytes=100-199", 1000, 206, 100, 100, part(100, "100-199/1000")},
        {"bytes=900-", 1000, 206, 900, 100, part(100, "900-999/1000")},
        {"bytes=0-", 1000, 206, 0, 1000, part(1000, "0-999/1000")},
        {"bytes=0-0", 1000, 206, 0, 1, part(1, "0-0/1000")},
        {"bytes=999-999", 1000, 206, 999, 1, part(1, "999-999/1000")},
        {"bytes=50-500", 100, 206, 50, 50, part(50, "50-99/100")},
        {"bytes=50-99", 100, 206, 50, 50, part(50, "50-99/100")},
        {"bytes=50-98", 100, 206, 50, 49, part(49, "50-98/100")},
        {"bytes=60-40", 100, 206, 60, 40, part(40, "60-99/100")},
        {"bytes=60-abc", 100, 206, 60, 40, part(40, "60-99/100")},
        {"bytes=60--5", 100, 206, 60, 40, part(40, "60-99/100")},
        {"bytes=10-20,30-40", 100, 206, 10, 11, part(11, "10-20/100")},
        {"bytes= 10 - 20", 100, 206, 10, 11, part(11, "10-20/100")},
        {"bytes=+10-20", 100, 206, 10, 11, part(11, "10-20/100")},
        {"bytes=abc", 100, 206, 0, 100, part(100, "0-99/100")},
        {"bytes=", 100, 206, 0, 100, part(100, "0-99/100")},
        // Outside the file, suffix ranges and other units: the whole file.
        {"bytes=500-600", 100, 200, 0, 100, whole(100)},
        {"bytes=100-", 100, 200, 0, 100, whole(100)},
        {"bytes=-50", 100, 200, 0, 100, whole(100)},
        {"bytes=99999999999999999999999-", 100, 200, 0, 100, whole(100)},
        {"bytes=-99999999999999999999999", 100, 200, 0, 100, whole(100)},
        {"Bytes=10-20", 100, 200, 0, 100, whole(100)},
        {"items=10-20", 100, 200, 0, 100, whole(100)},
        {" bytes=10-20", 100, 200, 0, 100, whole(100)},
        {"bytes=0-", 0, 200, 0, 0, whole(0)},
        {"", 0, 200, 0, 0, whole(0)},
        {"bytes=10-20000000000000000000000", 100, 206, 10, 90, part(90, "10-99/100")},
    });
}

// Closed parts keep their end at every size; only those up to the copy limit
// are copied into memory, the rest are read through a stream over the part.
TEST(FileServingRanges, ClosedPartsLongAndShort) {
    constexpr std::uint64_t kGib = 1ull << 30, kMib = 1ull << 20;
    // 6 GiB is 6442450944 bytes, so the last byte is 6442450943 and offsets no longer fit in 32
    // bits.
    const std::uint64_t size = 6 * kGib;
    struct Row {
        std::string header;
        // A range is closed when it stops before the file's last byte, so one that names the last
        // byte counts as open, just like one without an end. Copying needs a closed range within
        // kLongestCopiedRange: the single last byte is not copied, while the single byte before it
        // is.
        bool closed, copied;
        std::uint64_t start, length;
    };
    // 0-16777215 is 16777216 bytes, exactly the copy limit, and one byte more goes over it. In the
    // fourth row 17826791 - 1000 + 1 = 17825792, which is 17 MiB.
    const std::vector<Row> rows = {
        {"bytes=100-199", true, true, 100, 100},
        {"bytes=0-16777215", true, true, 0, kLongestCopiedRange},
        {"bytes=0-16777216", true, false, 0, kLongestCopiedRange + 1},
        {"bytes=1000-17826791", true, false, 1000, 17 * kMib},
        // Past a 32-bit read count.
        {"bytes=0-4294967294", true, false, 0, 0xFFFFFFFFull},
        {"bytes=0-4294967295", true, false, 0, 0x100000000ull},
        {"bytes=1024-6442450000", true, false, 1024, 6442450000ull - 1024 + 1},
        {"bytes=5368709120-", false, false, 5 * kGib, kGib},
        {"bytes=5368709120-6442450942", true, false, 5 * kGib, kGib - 1},
        {"bytes=5368709120-6442450943", false, false, 5 * kGib, kGib},
        {"bytes=6442450943-6442450943", false, false, size - 1, 1},
        {"bytes=6442450942-6442450942", true, true, size - 2, 1},
    };
    for (const Row& row : rows) {
        const ByteRange range = byte_range(row.header, size);
        EXPECT_EQ(range.status, 206) << row.header;
        EXPECT_EQ(range.closed(), row.closed) << row.header;
        EXPECT_EQ(range.copied(), row.copied) << row.header;
        EXPECT_EQ(range.start, row.start) << row.header;
        EXPECT_EQ(range.length, row.length) << row.header;
        // The end is inclusive, hence the -1. This holds because the rows have a length of at
        // least 1; a length of 0 at start 0 would wrap around.
        EXPECT_EQ(range.end(), row.start + row.length - 1) << row.header;
    }
    EXPECT_EQ(byte_range("bytes=0-4294967295", size).content_range(),
              "bytes 0-4294967295/6442450944");
    // The same range in a file of 20 MiB, 20971520 bytes: a part too long to copy still gets its
    // full length and range in the headers.
    EXPECT_EQ(response_headers(byte_range("bytes=1000-17826791", 20 * kMib)),
              part(17 * kMib, "1000-17826791/20971520"));
    // A whole-file answer is neither closed nor copied, even at 100 bytes, far below the copy
    // limit.
    EXPECT_FALSE(byte_range("", 100).closed());
    EXPECT_FALSE(byte_range("", 100).copied());
    EXPECT_FALSE(byte_range("bytes=90-", 100).closed());
    EXPECT_TRUE(byte_range("bytes=90-98", 100).closed());
}

// A reader's place in a part of 100 bytes starting at file offset 1000.
TEST(FileServingParts, ReadsStopAtThePartsEnd) {
    struct Row {
        // `position` counts from the part's start, not the file's, and may lie beyond the part's
        // end.
        std::uint64_t position, wanted, readable;
    };
    // The result is the smaller of what is wanted and what is left: at 90 wanting 11, only 10
    // remain. At 250 nothing is left, where an unsigned 100 - 250 would wrap to a huge count.
    // Wanting ~0ull from 50 shows that adding position and count must not overflow either.
    const std::vector<Row> rows = {
        {0, 10, 10}, {0, 100, 100}, {0, 1000, 100}, {90, 10, 10}, {90, 11, 10},
        {99, 5, 1},  {100, 1, 0},   {250, 1, 0},    {0, 0, 0},    {50, ~0ull, 50},
    };
    for (const Row& row : rows) {
        const PartWindow window{1000, 100, row.position};
        EXPECT_EQ(window.readable(row.wanted), row.readable)
            << row.position << " wanting " << row.wanted;
        // The offset is the part's start plus the position and isn't cut at the part's end:
        // position 250 gives 1250, although nothing can be read there.
        EXPECT_EQ(window.file_offset(), 1000 + row.position);
    }
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((PartWindow{0, 0, 0}.readable(10)), 0u);
}

// Moves count from 0, from the current position or from the part's length of 100, and the file
// offset 1000 plays no role. Landing past the end is allowed: 5 from the end gives 105. Landing
// before the start is refused: -41 from 40.
TEST(FileServingParts, SeeksCountFromThePartsStart) {
    // The lowest value has no positive counterpart in 64 signed bits, so code that simply negates
    // a backward move would overflow here.
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
    struct Row {
        std::uint64_t position;
        SeekOrigin origin;
        std::int64_t move;
        std::optional<std::uint64_t> to;
    };
    // Near the top of the unsigned range, 5 from ~0ull - 5 reaches exactly ~0ull, and 6 is refused
    // instead of wrapping to 0. In the last row the lowest move takes 2^63 off ~0ull and leaves
    // 2^63 - 1, a valid position.
    const std::vector<Row> rows = {
        {40, SeekOrigin::start, 0, 0},
        {40, SeekOrigin::start, 30, 30},
        {40, SeekOrigin::start, 500, 500}, // past the end, as a stream allows
        {40, SeekOrigin::start, -1, std::nullopt},
        {40, SeekOrigin::current, 0, 40},
        {40, SeekOrigin::current, 10, 50},
        {40, SeekOrigin::current, -40, 0},
        {40, SeekOrigin::current, -41, std::nullopt},
        {40, SeekOrigin::end, 0, 100},
        {40, SeekOrigin::end, -100, 0},
        {40, SeekOrigin::end, -101, std::nullopt},
        {40, SeekOrigin::end, 5, 105},
        {40, SeekOrigin::end, kLowest, std::nullopt},
        {40, SeekOrigin::start, kHighest, static_cast<std::uint64_t>(kHighest)},
        {~0ull - 5, SeekOrigin::current, 5, ~0ull},
        {~0ull - 5, SeekOrigin::current, 6, std::nullopt},
        {~0ull, SeekOrigin::current, kLowest, ~0ull - (1ull << 63)},
    };
    for (const Row& row : rows) {
        // Each row gets its own window, and it is const: sought returns the new position and
        // leaves storing it to the caller.
        const PartWindow window{1000, 100, row.position};
        EXPECT_EQ(window.sought(row.origin, row.move), row.to)
            << row.position << " origin " << static_cast<int>(row.origin) << " move " << row.move;
    }
}

} // namespace
} // namespace zelkor::file_serving
