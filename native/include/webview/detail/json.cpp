// A forgiving scanner, not a validator: it walks only as far as the wanted
// member and gives up (empty result) at the first thing it does not understand.
#include "webview/detail/json.h"

#include <optional>

namespace webview::detail {
namespace {

// A cursor that moves forward over the text without copying it. The views it returns point into
// the caller's buffer, which must outlive them.
class scanner {
  public:
    explicit scanner(std::string_view text) : text_(text) {}

    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }
    bool take(char ch) {
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ch) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Looks without consuming the character, though white space before it is skipped for good.
    bool at(char ch) {
        skip_space();
        return pos_ < text_.size() && text_[pos_] == ch;
    }

    // The extent of the value starting here (after white space), or nothing.
    std::optional<std::string_view> value() {
        skip_space();
        if (pos_ >= text_.size()) return std::nullopt;
        const std::size_t start = pos_;
        const char first = text_[pos_];
        if (first == '"') {
            if (!skip_string()) return std::nullopt;
        } else if (first == '{' || first == '[') {
            if (!skip_nested()) return std::nullopt;
        } else {
            // Numbers, true, false and null run up to the next delimiter and are not checked, so a
            // misspelt word comes back as it stands.
            while (pos_ < text_.size() && !is_delimiter(text_[pos_]))
                ++pos_;
            // Nothing was read, as when a comma stands where a value should be.
            if (pos_ == start) return std::nullopt;
        }
        return text_.substr(start, pos_ - start);
    }

  private:
    static bool is_delimiter(char ch) {
        return ch == ',' || ch == '}' || ch == ']' || ch == ':' || ch == ' ' || ch == '\t' ||
               ch == '\n' || ch == '\r' || ch == '"' || ch == '{' || ch == '[';
    }
    bool skip_string() {
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] == '\\') {
                // Steps over the escaped character together with the loop's own increment, so in
                // "a\"b" the inner quote does not end the string.
                ++pos_;
            } else if (text_[pos_] == '"') {
                ++pos_;
                return true;
            }
        }
        return false;
    }
    // Brackets are counted, not matched by kind: enough to find the end of a
    // well-formed value, and bounded work on a malformed one.
    bool skip_nested() {
        // The caller stands on an opening bracket, so depth is at least 1 before the first closing
        // one lowers it.
        std::size_t depth = 0;
        while (pos_ < text_.size()) {
            const char ch = text_[pos_];
            if (ch == '"') {
                // Strings are skipped whole, so a bracket inside one does not count: {"a":"}"}
                // ends at its last character.
                if (!skip_string()) return false;
                continue;
            }
            ++pos_;
            if (ch == '{' || ch == '[') {
                ++depth;
            } else if (ch == '}' || ch == ']') {
                if (--depth == 0) return true;
            }
        }
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// A quoted JSON string without its quotes, unescaped; nothing for escapes we
// do not decode.
std::optional<std::string> unquote(std::string_view quoted) {
    // The size test refuses a lone quote, which would otherwise count as both the opening and the
    // closing one.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    const std::string_view body = quoted.substr(1, quoted.size() - 2);
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            out += body[i];
            continue;
        }
        if (++i >= body.size()) return std::nullopt;
        switch (body[i]) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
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
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::string result_of(std::string_view raw) {
    // A string that cannot be decoded becomes empty, so callers cannot tell it from a missing
    // member.
    if (!raw.empty() && raw.front() == '"') return unquote(raw).value_or(std::string());
    return std::string(raw);
}

} // namespace

std::string json_value(std::string_view json, std::string_view key) {
    scanner in(json);
    if (!in.take('{') || in.take('}')) return {};
    for (;;) {
        if (!in.at('"')) return {};
        const auto name = in.value();
        if (!name || !in.take(':')) return {};
        const auto value = in.value();
        if (!value) return {};
        // Names are compared after unescaping, and one that cannot be decoded matches no key. With
        // duplicate names the first wins, since the scan stops here.
        if (unquote(*name) == key) return result_of(*value);
        if (!in.take(',')) return {};
    }
}

// Counts elements from zero: for [1,"b"] index 1 gives b, while index 2 finds no further comma and
// gives an empty text.
std::string json_value(std::string_view json, std::size_t index) {
    scanner in(json);
    if (!in.take('[') || in.take(']')) return {};
    for (std::size_t i = 0;; ++i) {
        const auto value = in.value();
        if (!value) return {};
        if (i == index) return result_of(*value);
        if (!in.take(',')) return {};
    }
}

} // namespace webview::detail
