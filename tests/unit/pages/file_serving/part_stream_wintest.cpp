// The stream over one part of a file, on a memory stream standing in for the
// file: what reads, seeks and Stat show, and that nothing outside the part
// leaks into a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/com_ptr.h"
#include "pages/file_serving/part_stream.h"

using zelkor::com_ptr;
using zelkor::file_serving::part_stream;

namespace {

// 4096 bytes, each unlike its neighbours, so an offset error shows.
std::string file_bytes() {
    std::string bytes(4096, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 256 + 7) & 0xff);
    return bytes;
}

com_ptr<IStream> memory_file(const std::string& bytes) {
    com_ptr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    ULONG written = 0;
    EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    EXPECT_EQ(written, bytes.size());
    return stream;
}

// Reads `wanted` bytes in one call; the bytes and the HRESULT.
std::pair<std::string, HRESULT> read(IStream* stream, ULONG wanted) {
    std::string into(wanted, '\0');
    ULONG got = 12345;
    const HRESULT hr = stream->Read(into.data(), wanted, &got);
    into.resize(hr == S_OK || hr == S_FALSE ? got : 0);
    return {into, hr};
}

std::uint64_t seek(IStream* stream, LONGLONG move, DWORD origin, HRESULT* hr = nullptr) {
    LARGE_INTEGER by{};
    by.QuadPart = move;
    ULARGE_INTEGER at{};
    at.QuadPart = 777;
    const HRESULT result = stream->Seek(by, origin, &at);
    if (hr) *hr = result;
    return at.QuadPart;
}

TEST(FileServingPartStream, ReadsOnlyThePart) {
    const std::string bytes = file_bytes();
    const com_ptr<IStream> file = memory_file(bytes);
    // The file's own position must not matter.
    seek(file.get(), 3000, STREAM_SEEK_SET);
    const com_ptr<IStream> part = part_stream(file, 1000, 500);
    ASSERT_TRUE(part);

    auto [first, hr] = read(part.get(), 100);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(first, bytes.substr(1000, 100));
    auto [rest, rest_hr] = read(part.get(), 1000);
    EXPECT_EQ(rest_hr, S_FALSE) << "a short read at the part's end";
    EXPECT_EQ(rest, bytes.substr(1100, 400));
    auto [after, after_hr] = read(part.get(), 10);
    EXPECT_EQ(after_hr, S_FALSE);
    EXPECT_EQ(after, "");

    // Read to the end in small pieces, as a runtime may: exactly the part.
    EXPECT_EQ(seek(part.get(), 0, STREAM_SEEK_SET), 0u);
    std::string whole;
    for (;;) {
        auto [piece, piece_hr] = read(part.get(), 64);
        ASSERT_TRUE(SUCCEEDED(piece_hr));
        if (piece.empty()) break;
        whole += piece;
    }
    EXPECT_EQ(whole, bytes.substr(1000, 500));
}

TEST(FileServingPartStream, SeeksAndStatCountInThePart) {
    const std::string bytes = file_bytes();
    const com_ptr<IStream> part = part_stream(memory_file(bytes), 2000, 100);
    ASSERT_TRUE(part);
    struct Row {
        LONGLONG move;
        DWORD origin;
        HRESULT hr;
        std::uint64_t at;  // the position after, whether or not the seek moved it
        std::string reads; // the next 8 bytes read from there
    };
    const std::vector<Row> rows = {
        {10, STREAM_SEEK_SET, S_OK, 10, bytes.substr(2010, 8)},
        {-8, STREAM_SEEK_CUR, S_OK, 32, bytes.substr(2032, 8)},
        {-4, STREAM_SEEK_END, S_OK, 96, bytes.substr(2096, 4)},
        {0, STREAM_SEEK_END, S_OK, 100, ""},
        {50, STREAM_SEEK_END, S_OK, 150, ""},
        {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 777, ""},
        {0, 7, STG_E_INVALIDFUNCTION, 777, ""},
    };
    for (const Row& row : rows) {
        // A failed seek leaves the position where the last one put it.
        seek(part.get(), 40, STREAM_SEEK_SET);
        HRESULT hr = E_FAIL;
        const std::uint64_t at = seek(part.get(), row.move, row.origin, &hr);
        const std::string what = std::to_string(row.move) + " from " + std::to_string(row.origin);
        EXPECT_EQ(hr, row.hr) << what;
        EXPECT_EQ(at, row.at) << what;
        const std::string expected = row.hr == S_OK ? row.reads : bytes.substr(2040, 8);
        EXPECT_EQ(read(part.get(), 8).first, expected) << what;
    }

    STATSTG stat{};
    ASSERT_EQ(part->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 100u);
}

TEST(FileServingPartStream, ReadOnlyAndAStreamToQueryFor) {
    const com_ptr<IStream> part = part_stream(memory_file(file_bytes()), 0, 10);
    ASSERT_TRUE(part);
    ULONG written = 5;
    EXPECT_EQ(part->Write("x", 1, &written), STG_E_ACCESSDENIED);
    EXPECT_EQ(written, 0u);
    ULARGE_INTEGER size{};
    EXPECT_EQ(part->SetSize(size), STG_E_ACCESSDENIED);
    EXPECT_TRUE(part.query<ISequentialStream>(IID_ISequentialStream));
    EXPECT_TRUE(part.query<IUnknown>(IID_IUnknown));
    EXPECT_FALSE(part.query<IPersist>(IID_IPersist));
    char byte = 0;
    EXPECT_EQ(part->Read(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(part->Read(&byte, 1, nullptr), S_OK);
}

} // namespace
