// A strict JSON grammar check for fuzz targets: a reply or event the launcher
// formats must parse as one JSON value, whatever bytes went into it. Bytes of
// 0x80 and above pass inside strings unchecked, as json_string copies them.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelkor::fuzz {

// Recursive descent over one view with a single cursor, at_. Each method moves past what it
// accepts and returns false at the first mismatch without moving back, so an object serves for one
// call of whole(). The text is not copied and must outlive the check.
class JsonCheck {
  public:
    explicit JsonCheck(std::string_view text) : text_(text) {}

    // One value, with nothing but white space around it.
    bool whole() {
        space();
        if (!value(0)) return false;
        space();
        return at_ == text_.size();
    }

  private:
    // Bounds the recursion, so that a long run of brackets cannot exhaust the stack. The outermost
    // value has depth 0, so 65 nested arrays pass and 66 fail.
    static constexpr int kMaxDepth = 64;

    bool more() const { return at_ < text_.size(); }
    // The end of the text reads as NUL, which starts no value and is no white space. A real NUL
    // byte looks the same and is refused too.
    char peek() const { return more() ? text_[at_] : '\0'; }
    bool take(char c) {
        if (!more() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void space() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    bool digits() {
        const std::size_t start = at_;
        while (more() && peek() >= '0' && peek() <= '9')
            ++at_;
        return at_ > start;
    }
    bool number() {
        take('-');
        if (take('0')) {
            // A leading zero must stand alone: "0" and "-0.5" pass, "01" does not.
            if (more() && peek() >= '0' && peek() <= '9') return false;
        } else if (!digits()) {
            return false;
        }
        if (take('.') && !digits()) return false;
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            // At most one sign is taken, so "1e+-5" fails for want of digits after the plus.
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        return true;
    }
    static bool hex(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    bool string() {
        if (!take('"')) return false;
        while (more()) {
            // Without the unsigned cast, bytes from 0x80 up could be negative and be refused as
            // control characters.
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (!more()) return false;
            const char e = text_[at_++];
            if (e == 'u') {
                for (int i = 0; i < 4; ++i)
                    if (!more() || !hex(text_[at_++])) return false;
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    }
    bool value(int depth) {
        if (depth > kMaxDepth) return false;
        switch (peek()) {
        case '{':
            return members(depth, '}', true);
        case '[':
            return members(depth, ']', false);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }
    bool members(int depth, char close, bool object) {
        ++at_;
        space();
        // An empty container can close only here. After a comma another member is required, so
        // "[1,]" fails in value().
        if (take(close)) return true;
        for (;;) {
            space();
            if (object) {
                if (!string()) return false;
                space();
                if (!take(':')) return false;
                space();
            }
            if (!value(depth + 1)) return false;
            space();
            if (take(close)) return true;
            if (!take(',')) return false;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

inline bool is_json(std::string_view text) {
    return JsonCheck(text).whole();
}

} // namespace zelkor::fuzz
