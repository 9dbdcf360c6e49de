#include "common/shell_open.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "common/diagnostics.h"
#include "common/utf8.h"

namespace zelkor {

std::intptr_t shell_execute_open(std::string_view target) {
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", to_utf16(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result);
}

bool open_with_shell(std::string_view url) {
    // Values above 32 mean success; the others are the shell's own error codes.
    const std::intptr_t code = shell_execute_open(url);
    if (code > 32) return true;
    // The address itself stays out of the log: it may carry a token.
    debug_log("failed: opening an address with the shell (code " + std::to_string(code) + ")");
    return false;
}

} // namespace zelkor
