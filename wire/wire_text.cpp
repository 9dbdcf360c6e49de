/*
 * Cuts wire lines into parts and builds reply lines, using plain string operations without shared
 * state. The cut functions test the keyword first and then split the remainder at its first space.
 * They return views into the caller's line, which must outlive them, whereas unescaping and tab
 * splitting return copies.
 */
#include "wire/wire_text.h"

#include <utility>

#include "wire/events.h"

namespace zelkor::wire {

std::string wire_unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // A backslash with nothing after it is copied as it stands, so text[++i] below never reads
        // past the end.
        if (ch != '\\' || i + 1 == text.size()) {
            out.push_back(ch);
            continue;
        }
        const char next = text[++i];
        switch (next) {
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        default:
            // Covers the escaped backslash too: two backslashes give one, and an n after them
            // stays a plain n.
            out.push_back(next);
        }
    }
    return out;
}

// The result has at least one field: empty text gives one empty field, and a trailing TAB adds an
// empty last one.
std::vector<std::string> split_tabs(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string_view next_word(std::string_view line, std::size_t pos) {
    // substr throws when pos is past the end, so short lines are answered here with an empty word.
    if (pos >= line.size()) return {};
    const std::size_t space = line.find(' ', pos);
    return line.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
}

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view field_or_empty(const std::vector<std::string>& fields, std::size_t index) {
    // The view borrows from fields, so the vector must outlive it.
    return index < fields.size() ? std::string_view(fields[index]) : std::string_view();
}

std::string got_line(std::string_view reply_id, std::string_view json) {
    std::string line;
    // The 5 covers the four bytes of "GOT " and the space before the JSON.
    line.reserve(reply_id.size() + json.size() + 5);
    line.append(events::kGot).append(reply_id).append(" ").append(json);
    return line;
}

std::optional<std::pair<std::string_view, std::string_view>> split_at_space(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    // Only the first space splits: "a b c" gives "a" and "b c". With "a " the second part is
    // empty, not an error.
    return std::pair{text.substr(0, space), text.substr(space + 1)};
}

std::optional<std::string_view> cut_simple(std::string_view line, std::string_view keyword) {
    if (!line.starts_with(keyword)) return std::nullopt;
    return line.substr(keyword.size());
}

// With the keyword "TITLE@", the line "TITLE@main Hi there" gives the id "main" and the rest "Hi
// there"; "TITLE@main" has no space and is refused.
std::optional<WindowForm> cut_window_form(std::string_view line, std::string_view keyword_at) {
    auto after = cut_simple(line, keyword_at);
    if (!after) return std::nullopt;
    auto cut = split_at_space(*after);
    if (!cut) return std::nullopt;
    return WindowForm{cut->first, cut->second};
}

// Same cut as the window form, but the first word is the reply id: "DLG 7 x" with "DLG " gives "7"
// and "x".
std::optional<RequestForm> cut_request(std::string_view line, std::string_view keyword) {
    auto after = cut_simple(line, keyword);
    if (!after) return std::nullopt;
    auto cut = split_at_space(*after);
    if (!cut) return std::nullopt;
    return RequestForm{cut->first, cut->second};
}

} // namespace zelkor::wire
