#include "common/utf8.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace zelkor {
namespace {

// Code units spelled out, so the expectations mean the same where wchar_t is 32 bits.
std::wstring units(std::initializer_list<unsigned> list) {
    std::wstring text;
    for (unsigned u : list)
        text += static_cast<wchar_t>(u);
    return text;
}

// The cast to unsigned char comes first because a plain char of 0x80 or above may be negative, and
// shifting it would index before the digit table. The byte 0xC3 prints as "c3 ".
std::string hex_of(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
        out += ' ';
    }
    return out;
}

constexpr unsigned R = 0xFFFD;

TEST(TextEncoding, LenientBothWays) {
    const struct {
        std::string utf8;
        std::wstring utf16;
        bool valid; // converts back to the same bytes
    } cases[] = {
        {"", units({}), true},
        {"abc", units({'a', 'b', 'c'}), true},
        {std::string("a\0b", 3), units({'a', 0, 'b'}), true},
        {"caf\xc3\xa9", units({'c', 'a', 'f', 0xE9}), true},
        {"\xe4\xb8\xad", units({0x4E2D}), true},
        {"\xef\xbf\xbf", units({0xFFFF}), true},
        {"\xf0\x9f\x98\x80", units({0xD83D, 0xDE00}), true},
        {"\xf4\x8f\xbf\xbf", units({0xDBFF, 0xDFFF}), true},
        // Bytes that never start a sequence.
        {"a\xff"
         "b",
         units({'a', R, 'b'}), false},
        {"\xfe\xff", units({R, R}), false},
        {"\xf5\x80\x80\x80", units({R, R, R, R}), false},
        // Overlong forms: the lead is refused, so each byte counts alone.
        {"\xc0\xaf", units({R, R}), false},
        {"\xc1\xbf", units({R, R}), false},
        {"\xe0\x80\xaf", units({R, R, R}), false},
        {"\xf0\x8f\xbf\xbf", units({R, R, R, R}), false},
        // Surrogate halves and code points above U+10FFFF.
        {"\xed\xa0\x80", units({R, R, R}), false},
        {"\xed\xa0\x80\xed\xb0\x80", units({R, R, R, R, R, R}), false},
        {"\xf4\x90\x80\x80", units({R, R, R, R}), false},
        // Truncated sequences: the valid start is one U+FFFD, the breaking byte stays.
        {"\xc3", units({R}), false},
        {"x\xc3", units({'x', R}), false},
        {"\xe4\xb8", units({R}), false},
        {"\xe4\xb8x", units({R, 'x'}), false},
        {"\xf0\x9f\x98", units({R}), false},
        {"\xf0\x9f\x98x", units({R, 'x'}), false},
        {"\xc3\xc3\xa9", units({R, 0xE9}), false},
        {std::string("\xe4\x00", 2), units({R, 0}), false},
        // Lone continuation bytes.
        {"\x80", units({R}), false},
        {"\xbf\x80", units({R, R}), false},
        {"\xc3\xa9\x80", units({0xE9, R}), false},
    };
    for (const auto& c : cases) {
        const std::wstring wide = to_utf16(c.utf8);
        EXPECT_EQ(wide, c.utf16) << hex_of(c.utf8);
        if (c.valid) {
            EXPECT_EQ(to_utf8(wide), c.utf8) << hex_of(c.utf8);
        }
    }
}

// A high half pairs only with a low half directly after it. In D83D D83D DE00 the first unit is
// replaced and the other two form U+1F600, that is 0x10000 + (0x3D << 10) + 0x200. The last row
// crosses the step from two bytes to three, between U+07FF and U+0800.
TEST(TextEncoding, UnpairedSurrogatesBecomeReplacement) {
    const std::string replacement = "\xef\xbf\xbd";
    const struct {
        std::wstring utf16;
        std::string utf8;
    } cases[] = {
        {units({'x', 0xD800, 'y'}), "x" + replacement + "y"},
        {units({0xDC00}), replacement},
        {units({'a', 0xD83D}), "a" + replacement},
        {units({0xDC00, 0xD800}), replacement + replacement},
        {units({0xD83D, 0xD83D, 0xDE00}), replacement + "\xf0\x9f\x98\x80"},
        {units({0xD83D, 0xDE00}), "\xf0\x9f\x98\x80"},
        {units({0x7FF, 0x800}), "\xdf\xbf\xe0\xa0\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_utf8(c.utf16), c.utf8) << hex_of(c.utf8);
}

} // namespace
} // namespace zelkor
