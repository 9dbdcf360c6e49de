// Strict UTF-8 <-> UTF-16 conversion for the engine host: text that does not
// convert is refused (nothing), never repaired. Plain code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webview::detail {

// UTF-16 code units are carried in wchar_t, which is 16 bits on Windows.
std::optional<std::wstring> utf8_to_utf16(std::string_view utf8);
std::optional<std::string> utf16_to_utf8(std::wstring_view utf16);

// The conversions the engine's operations use: unconvertible text is empty.
inline std::wstring widen_or_empty(std::string_view utf8) {
    return utf8_to_utf16(utf8).value_or(std::wstring());
}
inline std::string narrow_or_empty(std::wstring_view utf16) {
    return utf16_to_utf8(utf16).value_or(std::string());
}

} // namespace webview::detail
