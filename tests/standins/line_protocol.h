// The control-pipe line format shared by the stand-in runtime and the test harness:
// a line is fields separated by single spaces, each field escaped so that it holds
// no space, control character or backslash of its own. "-" stands for an absent value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Turns values into one line of text and back. To write, escape_field or escape_optional encodes
// each value and join_fields puts the spaces between them; to read, parse_line cuts the line with
// split_fields before unescape_field decodes each piece. Cutting comes first because a decoded
// value may contain spaces of its own. The functions share no state, and a bad escape is reported
// through an empty optional.
inline constexpr std::string_view kAbsentField = "-";

inline std::string escape_field(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // A text that is just a dash would read back as absent, so it gets a backslash; a dash within
    // longer text, as in "-5", stays as it is.
    if (text == kAbsentField) return "\\-";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the < 0x20
        // test; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case ' ':
            out += "\\s";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out += "\\x";
                // High half first: byte 0x1b gives 1 and then b, so "\x1b".
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                out += ch;
            }
        }
    }
    return out;
}

inline std::string escape_optional(const std::optional<std::string>& text) {
    return text ? escape_field(*text) : std::string(kAbsentField);
}

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Nothing when the field holds a malformed escape.
inline std::optional<std::string> unescape_field(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        // A backslash at the very end has nothing to escape.
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
        case '\\':
            out += '\\';
            break;
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '-':
            out += '-';
            break;
        case 'x': {
            // Both digits must exist: in "\x1" i is 1 and the size 3, so 3 >= 3 rejects it.
            if (i + 2 >= field.size()) return std::nullopt;
            const int hi = hex_digit(field[i + 1]);
            const int lo = hex_digit(field[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own ++i then leaves the last one.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// The raw (still escaped) fields of a line; empty fields are kept.
inline std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto space = line.find(' ', start);
        // The views point into the caller's text, which must outlive them. With no space left,
        // substr clamps the huge count to the end; an empty line yields one empty field.
        fields.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) return fields;
        start = space + 1;
    }
}

// The unescaped fields, with absent values as nothing; nothing for a malformed line.
inline std::optional<std::vector<std::optional<std::string>>> parse_line(std::string_view line) {
    std::vector<std::optional<std::string>> out;
    for (const auto field : split_fields(line)) {
        // Compared while still escaped, so "\-" remains a real dash.
        if (field == kAbsentField) {
            out.emplace_back();
            continue;
        }
        auto text = unescape_field(field);
        if (!text) return std::nullopt;
        out.emplace_back(std::move(*text));
    }
    return out;
}

inline std::string join_fields(const std::vector<std::string>& escaped) {
    std::string line;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (i) line += ' ';
        line += escaped[i];
    }
    return line;
}

inline std::string hresult_field(std::int32_t hr) {
    static constexpr char hex[] = "0123456789abcdef";
    // Unsigned, so the shifts bring in zeros for failure codes; E_FAIL gives "0x80004005", always
    // eight digits.
    const auto v = static_cast<std::uint32_t>(hr);
    std::string out = "0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        out += hex[(v >> shift) & 15];
    return out;
}

} // namespace standin
