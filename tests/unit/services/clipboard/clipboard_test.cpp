// The clipboard's plain side: the "HTML Format" text and its fragment, the
// CF_DIB layout, the image field's Base64, the CLIPWRITE fields, the read
// answers and the watch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "services/clipboard/clipboard_formats.h"
#include "services/clipboard/clipboard_text.h"
#include "services/kit/drop_files.h"

namespace zelkor::clipboard {
namespace {

using shell_data::paths_json;

std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

TEST(ClipboardHtml, HeaderNumbersPointAtTheFragmentAndTheWholeDocument) {
    const struct {
        std::string fragment;
        int end_fragment, end_html;
    } rows[] = {
        {"<b>hi</b>!", 147, 179}, // ten bytes
        {"", 137, 169},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", 137 + 10, 137 + 10 + 32}, // bytes, not characters
    };
    for (const auto& r : rows) {
        const HtmlOffsets o = html_offsets(r.fragment.size());
        EXPECT_EQ(o.start_html, 105);
        EXPECT_EQ(o.start_fragment, 137);
        EXPECT_EQ(o.end_fragment, r.end_fragment) << r.fragment;
        EXPECT_EQ(o.end_html, r.end_html) << r.fragment;

        const std::string text = html_format_text(r.fragment);
        char header[106];
        std::snprintf(header, sizeof header,
                      "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:%010d\r\n"
                      "StartFragment:0000000137\r\nEndFragment:%010d\r\n",
                      r.end_html, r.end_fragment);
        EXPECT_EQ(text.substr(0, 105), header);
        EXPECT_EQ(text.size(), static_cast<std::size_t>(r.end_html));
        EXPECT_EQ(text.substr(105, 32), "<html><body><!--StartFragment-->");
        EXPECT_EQ(text.substr(137, r.fragment.size()), r.fragment);
        EXPECT_EQ(text.substr(r.end_fragment), "<!--EndFragment--></body></html>");
        // The reader finds what the writer put; an empty range counts as none.
        const auto read = html_fragment(text);
        if (r.fragment.empty())
            EXPECT_EQ(read, std::nullopt);
        else
            EXPECT_EQ(read, r.fragment);
    }
}

TEST(ClipboardHtml, FragmentNeedsBothNumbersInsideTheText) {
    const struct {
        std::string text;
        std::optional<std::string> fragment;
    } rows[] = {
        {"StartFragment:32\nEndFragment:35\nabc", "abc"}, // the numbers count from the start
        {"EndFragment:0000000051 StartFragment:0000000048 abc", "abc"},
        {"StartFragment:32\nEndFragment:36\nabc", std::nullopt}, // one past the end
        {"StartFragment:32\nEndFragment:32\nabc", std::nullopt}, // empty range
        {"StartFragment:33\nEndFragment:32\nabc", std::nullopt},
        {"StartFragment:-1\nEndFragment:3\n", std::nullopt},
        {"StartFragment:1\n", std::nullopt},
        {"EndFragment:3\n", std::nullopt},
        {"StartFragment:x EndFragment:3", "Sta"}, // a missing number reads as 0
        {"", std::nullopt},
    };
    for (const auto& r : rows) {
        const auto found = html_fragment(r.text);
        ASSERT_EQ(found.has_value(), r.fragment.has_value()) << r.text;
        if (found) {
            EXPECT_EQ(*found, *r.fragment) << r.text;
        }
    }
}

TEST(ClipboardDib, HeaderIsFortyBytesAndRowsRunBottomUpWithAlphaKept) {
    // Two rows of two BGRA pixels, each row padded to 12 bytes.
    const std::uint8_t top_down[] = {
        1, 2, 3, 0x80, 4,  5,  6,  0xff, 0xee, 0xee, 0xee, 0xee, // top row, then padding
        7, 8, 9, 0x00, 10, 11, 12, 0x40, 0xee, 0xee, 0xee, 0xee,
    };
    const std::vector<std::uint8_t> expected_pixels = {
        7, 8, 9, 0x00, 10, 11, 12, 0x40, // the bottom row first
        1, 2, 3, 0x80, 4,  5,  6,  0xff,
    };
    const std::vector<std::uint8_t> down = dib_block(2, 2, top_down, 12);
    // The same image stored bottom-up: its top row lies last, the stride is negative.
    const std::uint8_t bottom_up[] = {
        7, 8, 9, 0x00, 10, 11, 12, 0x40, 1, 2, 3, 0x80, 4, 5, 6, 0xff,
    };
    const std::vector<std::uint8_t> up = dib_block(2, 2, bottom_up + 8, -8);
    for (const auto* block : {&down, &up}) {
        ASSERT_EQ(block->size(), kDibHeaderSize + 2 * 2 * 4);
        EXPECT_EQ(u32_at(*block, 0), 40u);  // biSize
        EXPECT_EQ(u32_at(*block, 4), 2u);   // biWidth
        EXPECT_EQ(u32_at(*block, 8), 2u);   // biHeight, positive
        EXPECT_EQ(u16_at(*block, 12), 1u);  // biPlanes
        EXPECT_EQ(u16_at(*block, 14), 32u); // biBitCount
        for (std::size_t at = 16; at < 40; at += 4)
            EXPECT_EQ(u32_at(*block, at), 0u) << "header member at " << at;
        EXPECT_EQ(std::vector<std::uint8_t>(block->begin() + 40, block->end()), expected_pixels);
    }
    const std::vector<std::uint8_t> wide = dib_block(3, 1, top_down, 12);
    EXPECT_EQ(u32_at(wide, 4), 3u);
    EXPECT_EQ(u32_at(wide, 8), 1u);
    EXPECT_EQ(wide.size(), 40u + 12u);
}

// A DIB header (40 bytes, or `header` bytes holding the usual masks after the
// first 40) and the words after it.
std::string dib_of(std::int32_t width, std::int32_t height, std::uint16_t bits,
                   std::uint32_t compression, std::vector<std::uint32_t> after,
                   std::uint32_t header = 40, std::uint32_t colours = 0) {
    std::vector<std::uint8_t> block;
    shell_data::put_u32(block, header);
    shell_data::put_u32(block, static_cast<std::uint32_t>(width));
    shell_data::put_u32(block, static_cast<std::uint32_t>(height));
    shell_data::put_u16(block, 1);
    shell_data::put_u16(block, bits);
    shell_data::put_u32(block, compression);
    for (int i = 0; i < 3; ++i)
        shell_data::put_u32(block, 0);
    shell_data::put_u32(block, colours);
    shell_data::put_u32(block, 0);
    block.resize(header > 40 ? header : 40, 0);
    if (compression == 3 && header >= 52) { // a V4 or V5 header holds the masks
        const std::uint32_t masks[] = {0xff0000, 0xff00, 0xff};
        std::memcpy(block.data() + 40, masks, sizeof masks);
    }
    for (std::uint32_t word : after)
        shell_data::put_u32(block, word);
    return {block.begin(), block.end()};
}

TEST(ClipboardDib, ThirtyTwoBitImagesAreReadWithinTheBlockAlphaKept) {
    using P = std::vector<std::uint32_t>;
    const P masks = {0xff0000, 0xff00, 0xff};
    auto header_says = [](std::string block, std::uint32_t size) {
        std::memcpy(block.data(), &size, 4);
        return block;
    };
    auto with = [](P head, const P& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const struct {
        const char* name;
        std::string block;
        std::optional<P> pixels; // top row first
    } rows[] = {
        {"bottom-up rows", dib_of(2, 2, 32, 0, {1, 0x80000002, 3, 4}), P{3, 4, 1, 0x80000002}},
        {"top-down rows", dib_of(2, -2, 32, 0, {0x10000001, 2, 3, 4}), P{0x10000001, 2, 3, 4}},
        {"no alpha anywhere is opaque", dib_of(1, 2, 32, 0, {1, 2}), P{0xff000002, 0xff000001}},
        {"masks after the header", dib_of(1, 1, 32, 3, with(masks, {0x7f000005})), P{0x7f000005}},
        {"masks inside a V5 header", dib_of(1, 1, 32, 3, {0x40000006}, 124), P{0x40000006}},
        {"a colour table first", dib_of(1, 1, 32, 0, {0xdead, 0x20000007}, 40, 1), P{0x20000007}},
        {"other masks", dib_of(1, 1, 32, 3, {0xff, 0xff00, 0xff0000, 1}), std::nullopt},
        {"24 bits", dib_of(1, 1, 24, 0, {1}), std::nullopt},
        {"compressed", dib_of(1, 1, 32, 1, {1}), std::nullopt},
        {"rows past the block", dib_of(2, 2, 32, 0, {1, 2, 3}), std::nullopt},
        {"a colour table past the block", dib_of(1, 1, 32, 0, {1}, 40, 0x40000000), std::nullopt},
        {"a header past the block", header_says(dib_of(1, 1, 32, 0, {1}), 0x1000), std::nullopt},
        {"a short header", dib_of(1, 1, 32, 0, {1}, 12), std::nullopt},
        {"no width", dib_of(0, 1, 32, 0, {}), std::nullopt},
        {"the lowest height", dib_of(1, INT32_MIN, 32, 0, {1}), std::nullopt},
        {"a block shorter than a header", std::string(39, '\0'), std::nullopt},
    };
    for (const auto& r : rows) {
        const auto image = argb_of_dib(r.block);
        ASSERT_EQ(image.has_value(), r.pixels.has_value()) << r.name;
        if (!image) continue;
        EXPECT_EQ(image->pixels, *r.pixels) << r.name;
        EXPECT_EQ(std::size_t{image->width} * image->height, r.pixels->size()) << r.name;
    }
}

TEST(ClipboardImageField, OnlyAFieldAsShortAsAWindowsPathIsTriedAsAFile) {
    const struct {
        std::string field;
        bool file;
    } rows[] = {
        {"C:\\img\\a.png", true},
        {std::string(32767 * 3, 'a'), true}, // 32,767 units of three bytes each
        {std::string(32767 * 3 + 1, 'a'), false},
        {"data:image/png;base64," + std::string(1 << 20, 'A'), false},
        {"", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(may_name_file(r.field), r.file) << r.field.size() << " bytes";
}

TEST(ClipboardImageField, Base64IsWhatFollowsTheFirstCommaOfADataUrl) {
    const struct {
        std::string_view field, base64;
    } rows[] = {
        {"data:image/png;base64,iVBORw0K", "iVBORw0K"},
        {"data:image/png;base64,a,b", "a,b"},
        {"data:image/png;base64,", ""},
        {"data:no-comma", ""},
        {"iVBORw0K", "iVBORw0K"},
        {"x,data:y", "x,data:y"},
        {"DATA:a,b", "DATA:a,b"}, // the prefix is matched as written
        {"", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(base64_part(r.field), r.base64) << r.field;
}

TEST(ClipboardWrite, FieldsByPositionPathsWithoutEmptiesColourAsText) {
    const struct {
        std::vector<std::string> fields;
        std::string text, html, image, color, plain;
        std::vector<std::string> paths;
    } rows[] = {
        {{}, "", "", "", "", "", {}},
        {{"t"}, "t", "", "", "", "t", {}},
        {{"", "<b>", "i.png"}, "", "<b>", "i.png", "", "", {}},
        {{"", "", "", "#ff0000"}, "", "", "", "#ff0000", "#ff0000", {}},
        {{"t", "", "", "#ff0000"}, "t", "", "", "#ff0000", "t", {}},
        {{"", "", "", "", "C:\\a", "", "C:\\b", ""}, "", "", "", "", "", {"C:\\a", "C:\\b"}},
    };
    for (const auto& r : rows) {
        const WriteRequest w = write_request_of(r.fields);
        EXPECT_EQ(w.text, r.text);
        EXPECT_EQ(w.html, r.html);
        EXPECT_EQ(w.image, r.image);
        EXPECT_EQ(w.color, r.color);
        EXPECT_EQ(w.plain_text(), r.plain);
        EXPECT_EQ(w.paths, r.paths);
    }
}

TEST(ClipboardAnswer, CarriesEveryMemberInOrder) {
    EXPECT_EQ(count_answer(4294967295u), "{\"changeCount\":4294967295}");
    EXPECT_EQ(busy_answer(12), "{\"kind\":\"empty\",\"changeCount\":12}");
    EXPECT_EQ(read_answer(3, {}),
              "{\"kind\":\"empty\",\"changeCount\":3,\"text\":null,\"html\":null,\"paths\":[],"
              "\"image\":null,\"imageSize\":null,\"color\":null,\"concealed\":false,"
              "\"sourceApp\":null,\"sourceURL\":null}");
    ReadResult files;
    files.kind = "files";
    files.paths = paths_json({"C:\\a b\\c.txt", "Z:\\\xc3\xa9"});
    files.text = "\"x\"";
    files.image_size = image_size_json(4000, 3000);
    EXPECT_EQ(read_answer(9, files),
              "{\"kind\":\"files\",\"changeCount\":9,\"text\":\"x\",\"html\":null,"
              "\"paths\":[\"C:\\\\a b\\\\c.txt\",\"Z:\\\\\xc3\xa9\"],\"image\":null,"
              "\"imageSize\":{\"width\":4000,\"height\":3000},\"color\":null,"
              "\"concealed\":false,\"sourceApp\":null,\"sourceURL\":null}");
    EXPECT_EQ(paths_json({}), "[]");
    EXPECT_EQ(image_file_name(1234, 7), "zelkor-clip-1234-7.png");
    EXPECT_EQ(image_file_name(4294967295u, 4294967295u), "zelkor-clip-4294967295-4294967295.png");
}

TEST(ClipboardWatch, OneLinePerNewNumberOwnWhenItIsTheLastWrite) {
    Watch watch;
    watch.start(5);
    const struct {
        std::uint32_t sequence, own;
        std::optional<std::string> line;
    } ticks[] = {
        {5, 0, std::nullopt}, // what was there when the watch started
        {6, 6, "CLIPCHANGE 6 1"},
        {6, 6, std::nullopt}, // the next tick sees no change
        {8, 6, "CLIPCHANGE 8 0"},
        {8, 8, std::nullopt}, // a later own write of the number already told
        {4294967295u, 0, "CLIPCHANGE 4294967295 0"},
        {0, 0, "CLIPCHANGE 0 1"},
    };
    for (const auto& t : ticks)
        EXPECT_EQ(watch.poll(t.sequence, t.own), t.line) << t.sequence;
    watch.start(20); // a new watch forgets what the old one saw
    EXPECT_EQ(watch.poll(20, 0), std::nullopt);
    EXPECT_EQ(watch.poll(21, 0), "CLIPCHANGE 21 0");
}

} // namespace
} // namespace zelkor::clipboard
