// The CF_HDROP block the clipboard and drag and drop both write, byte for byte,
// and the names read back out of blocks other programs wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "services/kit/drop_files.h"

namespace zelkor::shell_data {
namespace {

TEST(ClipboardDropFiles, HeaderOfTwentyBytesThenWideNamesEndingInTwoZeros) {
    // "a", then U+1F600 as its surrogate pair, each name ending in 0.
    const std::vector<std::uint8_t> block =
        drop_files_block({L"a", {wchar_t(0xd83d), wchar_t(0xde00)}});
    const std::vector<std::uint8_t> expected = {
        20,  0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0,
        0,   0, 0, 0, 1,    0,    0,    0, // pFiles, pt, fNC, fWide
        'a', 0, 0, 0, 0x3d, 0xd8, 0x00, 0xde, 0, 0, 0, 0,
    };
    EXPECT_EQ(block, expected);
    EXPECT_EQ(drop_files_block({}).size(), 22u);
}

// A DROPFILES header with `start` and `wide`, then `names` byte for byte.
std::string block_of(std::uint32_t start, bool wide, std::string_view names) {
    std::string block(20, '\0');
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<char>(start >> (8 * i));
    block[16] = wide ? 1 : 0;
    return block.append(names);
}

// UTF-16LE bytes of ASCII text ('|' stands for a 0 unit).
std::string wide(std::string_view ascii) {
    std::string bytes;
    for (char c : ascii)
        bytes.append({c == '|' ? '\0' : c, '\0'});
    return bytes;
}

std::vector<std::string> names_of(const DropFileNames& found) {
    std::vector<std::string> names;
    for (std::string_view name : found.names)
        names.push_back(found.wide ? std::string(name) : "narrow:" + std::string(name));
    return names;
}

TEST(DropFileNames, OnlyWhatIsWellFormedInsideTheBlockIsRead) {
    using V = std::vector<std::string>;
    const struct {
        const char* name;
        std::string block;
        V names;
    } rows[] = {
        {"two wide names", block_of(20, true, wide("a|bc||")), {wide("a"), wide("bc")}},
        {"no names", block_of(20, true, wide("|")), {}},
        {"names after a gap", block_of(24, true, "xxxx" + wide("d||")), {wide("d")}},
        {"an odd start", block_of(21, true, "x" + wide("e||")), {wide("e")}},
        {"narrow names",
         block_of(20, false, std::string("f\0gh\0\0", 6)),
         {"narrow:f", "narrow:gh"}},
        {"names past the block", block_of(0xfffffff0, true, wide("a||")), {}},
        {"names at the block's end", block_of(26, true, wide("a||")), {}},
        {"names inside the header", block_of(8, true, wide("a||")), {}},
        {"a header cut short", std::string(19, '\0'), {}},
        {"a last name without its terminator", block_of(20, true, wide("a|bbbb")), {wide("a")}},
        {"no empty name at the end", block_of(20, true, wide("a|b|")), {wide("a"), wide("b")}},
        {"an odd byte at the end", block_of(20, true, wide("a|b") + "\0"), {wide("a")}},
        {"narrow without its terminator", block_of(20, false, "ab"), {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(names_of(drop_file_names(r.block)), r.names) << r.name;
    EXPECT_TRUE(drop_file_names(block_of(20, true, "")).wide);
    EXPECT_FALSE(drop_file_names(block_of(20, false, "")).wide);
}

TEST(DropFileNames, TheWritersBlockReadsBackAndWideNamesAreCut) {
    const std::wstring pair = {wchar_t(0xd83d), wchar_t(0xde00)};
    const std::vector<std::uint8_t> written = drop_files_block({L"C:\\a", pair, L"x"});
    const DropFileNames found =
        drop_file_names({reinterpret_cast<const char*>(written.data()), written.size()});
    ASSERT_EQ(found.names.size(), 3u);
    EXPECT_EQ(wide_name(found.names[0], 260), L"C:\\a");
    EXPECT_EQ(wide_name(found.names[1], 260), pair);
    EXPECT_EQ(wide_name(found.names[1], 1), std::wstring(1, wchar_t(0xd83d)));
    EXPECT_EQ(wide_name(found.names[2], 0), L"");
    EXPECT_EQ(wide_name(std::string("a\0b", 3), 10), L"a") << "an odd last byte is no unit";
}

} // namespace
} // namespace zelkor::shell_data
