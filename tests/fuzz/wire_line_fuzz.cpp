// Fuzz target for the command matcher: any bytes, as one line and as a stream
// of lines through the builder's block flags. A match must be explained by its
// row; nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wire/command_table.h"
#include "wire/menu_blocks.h"

namespace {

using namespace zelkor::wire;

void check(std::string_view line, const MenuBuilder& builder) {
    const auto args = match_command(line, builder);
    if (!args) return;
    const CommandRow& row = row_of(args->id);
    bool explained = false;
    for (const auto& p : row.patterns)
        explained |= !p.text.empty() && (p.exact ? line == p.text : line.starts_with(p.text));
    if (!explained || !builder.admits(row.scope)) __builtin_trap();
    const CommandRoute route = route_of(*args);
    if (!route.reader && !route.ui) __builtin_trap();
    (void)immediate_reply(*args);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    MenuBuilder first;
    first.in_menu = data[0] & 1;
    first.in_tray = data[0] & 2;
    first.in_ctx = data[0] & 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    check(bytes, first);

    MenuBuilder stream;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t lf = bytes.find('\n', start);
        if (lf == std::string_view::npos) lf = bytes.size();
        const std::string_view line = bytes.substr(start, lf - start);
        check(line, stream);
        if (auto args = match_command(line, stream)) stream.apply(args->id);
        start = lf + 1;
    }
    return 0;
}
