// Fuzz target for the window commands' readers: WINOPEN fields and WINOP
// operations come from the runtime and must never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "windows/window_ops.h"
#include "windows/winopen_fields.h"
#include "wire/wire_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto fields = zelkor::wire::split_tabs(text);
    if (auto request = zelkor::windows::read_winopen(fields)) {
        if (request->id.empty() || request->id == "main") __builtin_trap();
    }
    const auto target = static_cast<zelkor::windows::OpTarget>(data[0] % 4);
    (void)zelkor::windows::parse_window_op(text, target);
    return 0;
}
