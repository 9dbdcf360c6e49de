// Icon directory layouts, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/icon_group.h"

namespace zelkor::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(IconGroup, SevenSizesGiveTheExactDirectory) {
    std::vector<IconImageEntry> images;
    for (std::size_t i = 0; i < kIconSizes.size(); ++i)
        images.push_back({kIconSizes[i], static_cast<std::uint32_t>(0x100 * (i + 1) + i),
                          static_cast<std::uint16_t>(i + 1)});
    images[6].byte_count = 0x01020304; // every byte of the length field distinct

    const Bytes expected = {
        0,   0,   1, 0, 7, 0,                                      // reserved, type icon, count
        16,  16,  0, 0, 1, 0, 32, 0, 0x00, 0x01, 0x00, 0x00, 1, 0, //
        24,  24,  0, 0, 1, 0, 32, 0, 0x01, 0x02, 0x00, 0x00, 2, 0, //
        32,  32,  0, 0, 1, 0, 32, 0, 0x02, 0x03, 0x00, 0x00, 3, 0, //
        48,  48,  0, 0, 1, 0, 32, 0, 0x03, 0x04, 0x00, 0x00, 4, 0, //
        64,  64,  0, 0, 1, 0, 32, 0, 0x04, 0x05, 0x00, 0x00, 5, 0, //
        128, 128, 0, 0, 1, 0, 32, 0, 0x05, 0x06, 0x00, 0x00, 6, 0, //
        0,   0,   0, 0, 1, 0, 32, 0, 0x04, 0x03, 0x02, 0x01, 7, 0, // 256 stored as 0
    };
    const auto group = build_icon_group(images);
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->size(), kIconGroupHeaderSize + kIconGroupEntrySize * 7);
    EXPECT_EQ(*group, expected);
}

TEST(IconGroup, IdsAndCountAreLittleEndianSixteenBit) {
    const std::vector<IconImageEntry> images = {{1, 0xffffffffu, 0xbeef}, {255, 0, 0x0102}};
    const Bytes expected = {
        0,   0,   1, 0, 2, 0,                                            //
        1,   1,   0, 0, 1, 0, 32, 0, 0xff, 0xff, 0xff, 0xff, 0xef, 0xbe, //
        255, 255, 0, 0, 1, 0, 32, 0, 0,    0,    0,    0,    0x02, 0x01, //
    };
    EXPECT_EQ(build_icon_group(images), expected);
    EXPECT_EQ(build_icon_group({}), (Bytes{0, 0, 1, 0, 0, 0}));
}

TEST(IconGroup, RejectsEdgesThatDoNotFit) {
    for (const int size : {0, -16, 257, 512}) {
        const std::vector<IconImageEntry> images = {{16, 10, 1}, {size, 10, 2}};
        EXPECT_FALSE(build_icon_group(images).has_value()) << size;
        const Bytes data(4, 0);
        const std::vector<IcoImage> files = {{size, data}};
        EXPECT_FALSE(build_ico_file(files).has_value()) << size;
    }
}

TEST(IcoFile, DirectoryGivesOffsetsAndImagesFollowInOrder) {
    const Bytes small = {0xa1, 0xa2, 0xa3};
    const Bytes large = {0xb1, 0xb2, 0xb3, 0xb4, 0xb5};
    const std::vector<IcoImage> images = {{16, small}, {256, large}};
    const Bytes expected = {
        0,    0,    1,    0,    2,    0, //
        16,   16,   0,    0,    1,    0,    32,   0,
        3,    0,    0,    0,    38,   0,    0,    0, // data at 6 + 2 * 16
        0,    0,    0,    0,    1,    0,    32,   0,
        5,    0,    0,    0,    41,   0,    0,    0, //
        0xa1, 0xa2, 0xa3, 0xb1, 0xb2, 0xb3, 0xb4, 0xb5,
    };
    EXPECT_EQ(build_ico_file(images), expected);
}

} // namespace
} // namespace zelkor::tools
