/*
 * Checks the conversions between UTF-8 and UTF-16, which replace malformed input and carry on.
 * Each row of the first table is converted with to_utf16, and the valid ones are also taken back
 * with to_utf8. The second table starts from UTF-16 and covers surrogates without a partner.
 * Failure messages show the bytes through hex_of, since many of them cannot be printed as text.
 */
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

std::string hex_of(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (char ch : bytes) {
        // Where char is signed, a byte such as 0xC3 would be negative and the shift below would
        // index outside the digits.
        const auto byte = static_cast<unsigned char>(ch);
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
        out += ' ';
    }
    return out;
}

constexpr unsigned kR = 0xFFFD;

TEST(TextEncoding, LenientBothWays) {
    // U+1F600 shows how a pair is made: less 0x10000 it is 0xF600, whose upper part 0x3D gives
    // 0xD83D and whose low ten bits 0x200 give 0xDE00. In the refused forms the second byte is
    // already out of range for its lead, as A0 is after ED, so the three bytes give three
    // replacements. Two encoded surrogate halves in a row are not joined into a pair either.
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
         units({'a', kR, 'b'}), false},
        {"\xfe\xff", units({kR, kR}), false},
        {"\xf5\x80\x80\x80", units({kR, kR, kR, kR}), false},
        // Overlong forms: the lead is refused, so each byte counts alone.
        {"\xc0\xaf", units({kR, kR}), false},
        {"\xc1\xbf", units({kR, kR}), false},
        {"\xe0\x80\xaf", units({kR, kR, kR}), false},
        {"\xf0\x8f\xbf\xbf", units({kR, kR, kR, kR}), false},
        // Surrogate halves and code points above U+10FFFF.
        {"\xed\xa0\x80", units({kR, kR, kR}), false},
        {"\xed\xa0\x80\xed\xb0\x80", units({kR, kR, kR, kR, kR, kR}), false},
        {"\xf4\x90\x80\x80", units({kR, kR, kR, kR}), false},
        // Truncated sequences: the valid start is one U+FFFD, the breaking byte stays.
        {"\xc3", units({kR}), false},
        {"x\xc3", units({'x', kR}), false},
        {"\xe4\xb8", units({kR}), false},
        {"\xe4\xb8x", units({kR, 'x'}), false},
        {"\xf0\x9f\x98", units({kR}), false},
        {"\xf0\x9f\x98x", units({kR, 'x'}), false},
        {"\xc3\xc3\xa9", units({kR, 0xE9}), false},
        {std::string("\xe4\x00", 2), units({kR, 0}), false},
        // Lone continuation bytes.
        {"\x80", units({kR}), false},
        {"\xbf\x80", units({kR, kR}), false},
        {"\xc3\xa9\x80", units({0xE9, kR}), false},
    };
    for (const auto& c : cases) {
        const std::wstring wide = to_utf16(c.utf8);
        EXPECT_EQ(wide, c.utf16) << hex_of(c.utf8);
        // Rows with a replacement cannot make the way back, because U+FFFD no longer tells which
        // bytes it stood for.
        if (c.valid) {
            EXPECT_EQ(to_utf8(wide), c.utf8) << hex_of(c.utf8);
        }
    }
}

TEST(TextEncoding, UnpairedSurrogatesBecomeReplacement) {
    // These three bytes are U+FFFD in UTF-8.
    const std::string replacement = "\xef\xbf\xbd";
    // With D83D D83D DE00 only the first unit is replaced, and the second still has to pair with
    // the third. Halves in the wrong order give two replacements. The last row sits on the border
    // where UTF-8 goes from two bytes, for 0x7FF, to three, for 0x800.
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
