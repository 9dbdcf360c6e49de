// The UTF-8 <-> UTF-16 conversions on arbitrary bytes: no crash, no sanitizer
// report, never more UTF-16 units than input bytes, and a repaired text is well
// formed, so it survives both conversions unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = zelkor::to_utf16(input);
    if (wide.size() > input.size()) std::abort();
    const std::string repaired = zelkor::to_utf8(wide);
    if (zelkor::to_utf16(repaired) != wide) std::abort();
    if (zelkor::to_utf8(zelkor::to_utf16(repaired)) != repaired) std::abort();

    // The same bytes read as UTF-16 units (little-endian pairs).
    std::wstring units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    const std::string narrow = zelkor::to_utf8(units);
    if (zelkor::to_utf8(zelkor::to_utf16(narrow)) != narrow) std::abort();
    return 0;
}
