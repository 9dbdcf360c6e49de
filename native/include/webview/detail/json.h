// The engine's JSON reading: picking one member out of a page message (quoting
// is common/json_text.h). Plain code; used on the UI thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace webview::detail {

// The value of `key` among the top-level members of a JSON object. A string
// value comes back unescaped (a \u escape, or any unknown escape, gives an empty
// text); any other value comes back as its raw JSON text. Missing: empty.
std::string json_value(std::string_view json, std::string_view key);

// The same for the element at `index` of a top-level array.
std::string json_value(std::string_view json, std::size_t index);

} // namespace webview::detail
