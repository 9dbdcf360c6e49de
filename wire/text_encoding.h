// Lenient UTF-8 <-> UTF-16 conversions used at every Windows call outside the
// engine host: invalid input becomes U+FFFD rather than an error.
#pragma once

#include <string>
#include <string_view>

namespace zelkor::wire {

std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

} // namespace zelkor::wire
