// UTF-8 <-> UTF-16 for every place where text crosses into or out of Windows
// (window titles, scripts, URLs, paths, page messages). Both directions repair
// instead of failing: each ill-formed piece becomes U+FFFD, so a bad byte on the
// wire costs one character, never the whole text. Plain code; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zelkor {

// Each maximal ill-formed subpart (an invalid byte, or the valid start of a
// sequence cut short) becomes one U+FFFD, as decoders on the web do. UTF-16
// code units are carried in wchar_t, 16 bits on Windows.
std::wstring to_utf16(std::string_view utf8);

// An unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view utf16);

} // namespace zelkor
