// json_value and json_quote on arbitrary bytes: no crash, no sanitizer report,
// and quoting round-trips through json_value for every text it can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/json_text.h"
#include "webview/detail/json.h"

using webview::detail::json_value;
using zelkor::json_quote;

namespace {

bool carried_by_value(std::string_view text) {
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 && byte != '\b' && byte != '\t' && byte != '\n' && byte != '\f' &&
            byte != '\r')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the key length and the array index.
    const std::size_t split = size > 0 ? std::min<std::size_t>(data[0] % 8, size - 1) : 0;
    const std::string_view key = size > 0 ? input.substr(1, split) : std::string_view();
    const std::string_view json = size > 0 ? input.substr(1 + split) : input;

    const std::string by_key = json_value(json, key);
    const std::string by_index = json_value(json, size > 0 ? data[0] % 4 : 0);
    if (by_key.size() > json.size() || by_index.size() > json.size()) std::abort();

    const std::string quoted = json_quote(input);
    if (quoted.size() < input.size() + 2) std::abort();
    if (carried_by_value(input) && json_value("{\"k\":" + quoted + "}", "k") != input) std::abort();
    if (carried_by_value(input) && json_value("[0, " + quoted + "]", 1) != input) std::abort();
    return 0;
}
