// Quoting text as a JSON string, for wire events and replies and for the
// scripts the engine runs in its pages. Plain code; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelkor {

// The JSON string literal, quotes included: `"` and `\` escaped, TAB, LF and
// CR written as \t \n \r, every other control byte as \u00xx, and every
// other byte (UTF-8 included, valid or not) copied unchanged. Wire events,
// replies and the launcher's own scripts use it.
std::string json_string(std::string_view text);

// The same, but backspace and form feed are written \b and \f: the engine
// host's quoting for its bind and reply scripts, which its page-side object
// also decodes.
std::string json_quote(std::string_view text);

} // namespace zelkor
