/*
 * Converts text in both directions one code point at a time, replacing malformed input instead of
 * reporting it. to_utf16 takes the expected shape of a sequence from lead_of, gathers the
 * continuation bytes and passes the code point to append_utf16; to_utf8 joins surrogate pairs and
 * passes the result to append_utf8. The two append helpers check nothing themselves, so their
 * callers must hand them only valid code points.
 */
#include "common/utf8.h"

#include <cstdint>

namespace zelkor {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// The sequence a lead byte starts: how many continuation bytes follow, and the
// range the first of them must lie in (which rules out overlong forms,
// surrogates and code points above U+10FFFF before they are decoded).
struct LeadByte {
    std::size_t continuations;
    unsigned char first_low, first_high;
};

// Zero continuations marks a byte that cannot start a multi-byte sequence: a stray continuation
// byte, 0xC0, 0xC1, or 0xF5 and above.
LeadByte lead_of(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
    if (byte == 0xE0) return {2, 0xA0, 0xBF};
    if (byte == 0xED) return {2, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
    if (byte == 0xF0) return {3, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
    if (byte == 0xF4) return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

void append_utf16(std::wstring& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<wchar_t>(cp);
        return;
    }
    // U+1F600 leaves 0xF600, whose upper ten bits, 0x3D, give 0xD83D and whose lower ten bits,
    // 0x200, give 0xDE00.
    cp -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (cp >> 10));
    out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC, for example, becomes the bytes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_high_surrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::wstring to_utf16(std::string_view utf8) {
    std::wstring out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes, and four bytes
    // give two.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i++]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            continue;
        }
        const LeadByte shape = lead_of(lead);
        if (shape.continuations == 0) {
            out += kReplacement;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three continuations.
        std::uint32_t cp = lead & (0x3F >> shape.continuations);
        unsigned char low = shape.first_low, high = shape.first_high;
        std::size_t taken = 0;
        while (taken < shape.continuations && i < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i]);
            if (next < low || next > high) break;
            cp = (cp << 6) | (next & 0x3F);
            ++i, ++taken;
            // Only the first continuation byte has a narrowed range. E0 80 fails on it and gives
            // two replacements, one for each byte.
            low = 0x80, high = 0xBF;
        }
        // A byte that breaks the sequence is not consumed: it starts the next one.
        if (taken == shape.continuations) {
            append_utf16(out, cp);
        } else {
            out += kReplacement;
        }
    }
    return out;
}

std::string to_utf8(std::wstring_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        std::uint32_t cp = static_cast<std::uint32_t>(utf16[i]);
        if (is_high_surrogate(cp) && i + 1 < utf16.size()) {
            const auto next = static_cast<std::uint32_t>(utf16[i + 1]);
            // A high surrogate without its partner consumes only itself; the next unit is then
            // examined on its own.
            if (is_low_surrogate(next)) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
        }
        // Above U+FFFF only where wchar_t is 32 bits wide (never on Windows).
        if (is_high_surrogate(cp) || is_low_surrogate(cp) || cp > 0x10FFFF) cp = kReplacement;
        append_utf8(out, cp);
    }
    return out;
}

} // namespace zelkor
