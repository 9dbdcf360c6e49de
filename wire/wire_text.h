// Plain text helpers for wire lines: unescaping, field splitting, reply lines and
// the cutting of a line into its parts. No platform code; used on every thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelkor::wire {

inline constexpr std::string_view kUnsupportedJson =
    "{\"ok\":false,\"error\":\"unsupported on windows\"}";
// The answer of a request whose handling failed before it was answered.
inline constexpr std::string_view kRequestFailedJson =
    "{\"ok\":false,\"error\":\"request failed\"}";
inline constexpr std::string_view kMainWindowId = "main";

// Undo the runtime's escapes: \n \r \t, and backslash + any other character gives
// that character. A final lone backslash stays.
std::string wire_unescape(std::string_view text);

// Split at every TAB; empty fields are kept, nothing is trimmed.
std::vector<std::string> split_tabs(std::string_view text);

// The text from `pos` up to the next space, or to the end of the line.
std::string_view next_word(std::string_view line, std::size_t pos);

// True when the text contains a raw CR or LF (such a line is never sent).
bool has_line_break(std::string_view text);

// The field at `index`, or empty when the line has fewer fields.
std::string_view field_or_empty(const std::vector<std::string>& fields, std::size_t index);

// "GOT " + reply id + " " + JSON text.
std::string got_line(std::string_view reply_id, std::string_view json);

// The text up to the first space and the text after it; nothing without a space.
std::optional<std::pair<std::string_view, std::string_view>> split_at_space(std::string_view text);

// Line shapes. Each takes the keyword as the exact bytes it must start with
// ("TITLE ", "TITLE@", "DLG ") and returns nothing when the line does not have
// the shape; ids are taken as they are.
struct WindowForm {
    std::string_view window_id;
    std::string_view rest;
};
struct RequestForm {
    std::string_view reply_id;
    std::string_view rest;
};

std::optional<std::string_view> cut_simple(std::string_view line, std::string_view keyword);
std::optional<WindowForm> cut_window_form(std::string_view line, std::string_view keyword_at);
std::optional<RequestForm> cut_request(std::string_view line, std::string_view keyword);

} // namespace zelkor::wire
