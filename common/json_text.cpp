/*
 * Builds both public forms of a JSON string in one pass over the bytes; the flag passed to quoted
 * decides only how backspace and form feed are spelled.
 */
#include "common/json_text.h"

namespace zelkor {

namespace {

std::string quoted(std::string_view text, bool short_escapes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
        // would fall into the control-byte branch below.
        const auto byte = static_cast<unsigned char>(ch);
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += short_escapes ? "\\b" : "\\u0008";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += short_escapes ? "\\f" : "\\u000c";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace

std::string json_string(std::string_view text) {
    return quoted(text, false);
}

std::string json_quote(std::string_view text) {
    return quoted(text, true);
}

} // namespace zelkor
