#include "wire/wire_text.h"

#include <cstdio>
#include <utility>

#include "wire/events.h"

namespace zelkor::wire {

std::string json_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (byte < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", byte);
                out += buf;
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
    return out;
}

std::string wire_unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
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
            out.push_back(next);
        }
    }
    return out;
}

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
    if (pos >= line.size()) return {};
    const std::size_t space = line.find(' ', pos);
    return line.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
}

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view field_or_empty(const std::vector<std::string>& fields, std::size_t index) {
    return index < fields.size() ? std::string_view(fields[index]) : std::string_view();
}

std::string got_line(std::string_view reply_id, std::string_view json) {
    std::string line;
    line.reserve(reply_id.size() + json.size() + 5);
    line.append(events::got).append(reply_id).append(" ").append(json);
    return line;
}

std::optional<std::string_view> cut_simple(std::string_view line, std::string_view keyword) {
    if (!line.starts_with(keyword)) return std::nullopt;
    return line.substr(keyword.size());
}

namespace {

// After the keyword: an id up to the first space, then the rest; no space, no shape.
std::optional<std::pair<std::string_view, std::string_view>> id_and_rest(std::string_view line,
                                                                         std::string_view keyword) {
    if (!line.starts_with(keyword)) return std::nullopt;
    const std::string_view after = line.substr(keyword.size());
    const std::size_t space = after.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    return std::pair{after.substr(0, space), after.substr(space + 1)};
}

} // namespace

std::optional<window_form> cut_window_form(std::string_view line, std::string_view keyword_at) {
    auto cut = id_and_rest(line, keyword_at);
    if (!cut) return std::nullopt;
    return window_form{cut->first, cut->second};
}

std::optional<std::string_view> cut_window_only(std::string_view line,
                                                std::string_view keyword_at) {
    return cut_simple(line, keyword_at);
}

std::optional<request_form> cut_request(std::string_view line, std::string_view keyword) {
    auto cut = id_and_rest(line, keyword);
    if (!cut) return std::nullopt;
    return request_form{cut->first, cut->second};
}

} // namespace zelkor::wire
