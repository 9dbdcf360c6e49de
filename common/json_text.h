// Quoting text as a JSON string, for wire events and replies and for the
// scripts the engine runs in pages. Plain code; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelkor {

// The JSON string literal, quotes included: `"` and `\` escaped, control bytes
// written as \b \t \n \f \r or \u00xx, and every other byte (UTF-8 included,
// valid or not) copied unchanged.
std::string json_string(std::string_view text);

} // namespace zelkor
