// CAPTURE and THUMB on their plain side: whole lines through the command
// table into the display index and the thumbnail request, the reply text, and
// the saved pixels' alpha.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "services/capture/capture_text.h"
#include "services/capture/pixel_alpha.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"

namespace zelkor::capture {
namespace {

std::optional<wire::CommandArgs> cut(const std::string& line) {
    return wire::match_command(line, wire::MenuBuilder{});
}

TEST(Capture, TheDisplayIndexIsReadWithAtoiAndDefaultsToTheFirst) {
    const struct {
        const char* line;
        const char* reply_id;
        int index;
    } rows[] = {
        {"CAPTURE c1", "c1", 0},     {"CAPTURE c1 ", "c1", 0},     {"CAPTURE c1 2", "c1", 2},
        {"CAPTURE c1 -1", "c1", -1}, {"CAPTURE c1  3", "c1", 3},   {"CAPTURE c1 1x", "c1", 1},
        {"CAPTURE c1 x", "c1", 0},   {"CAPTURE c1 +4 5", "c1", 4}, {"CAPTURE  7", "", 7},
    };
    for (const auto& r : rows) {
        const auto args = cut(r.line);
        ASSERT_TRUE(args) << r.line;
        EXPECT_EQ(args->id, wire::CommandId::capture) << r.line;
        EXPECT_EQ(args->reply_id, r.reply_id) << r.line;
        EXPECT_EQ(display_index(args->text), r.index) << r.line;
    }
}

TEST(Capture, OnlyIndicesOfExistingDisplaysAreDisplays) {
    const struct {
        int index;
        std::size_t count;
        bool display;
    } rows[] = {
        {0, 1, true},
        {1, 1, false},
        {-1, 1, false},
        {0, 0, false},
        {2, 3, true},
        {3, 3, false},
        {-2147483647 - 1, 3, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(is_display(r.index, r.count), r.display) << r.index << " of " << r.count;
}

TEST(Capture, ThumbFieldsGiveAnUnescapedPathAndASizeOfAtLeastOne) {
    const struct {
        const char* line;
        const char* reply_id;
        const char* path;
        int size;
    } rows[] = {
        {"THUMB t1 C:\\\\pics\\\\a.png\t64", "t1", "C:\\pics\\a.png", 64},
        {"THUMB t1 C:\\\\a b.png", "t1", "C:\\a b.png", 256},
        {"THUMB t1 C:\\\\a.png\t", "t1", "C:\\a.png", 256},
        {"THUMB t1 C:\\\\a.png\t0", "t1", "C:\\a.png", 256},
        {"THUMB t1 C:\\\\a.png\t-5", "t1", "C:\\a.png", 256},
        {"THUMB t1 C:\\\\a.png\tbig", "t1", "C:\\a.png", 256},
        {"THUMB t1 C:\\\\a.png\t1", "t1", "C:\\a.png", 1},
        {"THUMB t1 C:\\\\a.png\t48px\t9", "t1", "C:\\a.png", 48},
        {"THUMB t1 tab\\there\\nline\t32", "t1", "tab\there\nline", 32},
        {"THUMB t1 ", "t1", "", 256},
        {"THUMB t1 \t16", "t1", "", 16},
    };
    for (const auto& r : rows) {
        const auto args = cut(r.line);
        ASSERT_TRUE(args) << r.line;
        EXPECT_EQ(args->id, wire::CommandId::thumb) << r.line;
        EXPECT_EQ(args->reply_id, r.reply_id) << r.line;
        const ThumbRequest request = read_thumb_request(args->text);
        EXPECT_EQ(request.path, r.path) << r.line;
        EXPECT_EQ(request.size, r.size) << r.line;
    }
}

TEST(Capture, ThumbWithoutASpaceAfterTheReplyIdIsDropped) {
    EXPECT_FALSE(cut("THUMB t1"));
    EXPECT_FALSE(cut("THUMB "));
}

TEST(Capture, TheReplyCarriesThePathAsAJsonStringAndTheSize) {
    EXPECT_EQ(
        png_reply("C:\\Temp\\zkpA1.tmp.png", 1280, 800),
        "{\"ok\":true,\"path\":\"C:\\\\Temp\\\\zkpA1.tmp.png\",\"width\":1280,\"height\":800}");
    EXPECT_EQ(
        png_reply("C:\\caf\xc3\xa9 \"q\"\t.png", 1, 1),
        "{\"ok\":true,\"path\":\"C:\\\\caf\xc3\xa9 \\\"q\\\"\\t.png\",\"width\":1,\"height\":1}");
    EXPECT_EQ(png_reply("", 4294967295u, 0),
              "{\"ok\":true,\"path\":\"\",\"width\":4294967295,\"height\":0}");
}

// One image of every kind of pixel, so that no pixel's result depends on
// being alone.
TEST(Capture, PremultipliedPixelsAreMadeStraight) {
    const struct {
        std::uint32_t premultiplied;
        std::uint32_t straight;
    } rows[] = {
        {0x00000000u, 0x00000000u}, {0x00123456u, 0x00000000u}, // clear, whatever colour
        {0xff123456u, 0xff123456u}, {0x80800000u, 0x80ff0000u}, // opaque; half red
        {0x80404040u, 0x80808080u}, {0x33110033u, 0x335500ffu}, // rounded; faint purple
        {0x10ff2000u, 0x10ffff00u}, {0x01010101u, 0x01ffffffu}, // clamped; faintest
    };
    std::vector<std::uint32_t> pixels;
    for (const auto& r : rows)
        pixels.push_back(r.premultiplied);
    straighten_premultiplied(pixels);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], rows[i].straight)
            << std::hex << rows[i].premultiplied << " gave " << pixels[i];
}

TEST(Capture, ABitmapWithoutAnyAlphaIsOpaque) {
    std::vector<std::uint32_t> drawn = {0x00102030u, 0x00000000u, 0x00ffffffu};
    straighten_premultiplied(drawn);
    EXPECT_EQ(drawn, (std::vector<std::uint32_t>{0xff102030u, 0xff000000u, 0xffffffffu}));

    std::vector<std::uint32_t> screen = {0x00102030u, 0x7f000000u, 0x01ffffffu};
    make_opaque(screen);
    EXPECT_EQ(screen, (std::vector<std::uint32_t>{0xff102030u, 0xff000000u, 0xffffffffu}));
}

} // namespace
} // namespace zelkor::capture
