// The CF_HDROP block the clipboard and drag and drop both write, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
} // namespace zelkor::shell_data
