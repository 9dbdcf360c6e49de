// Handing an address to the user's default handler (the default browser for
// web addresses, the registered program for other schemes). Callers decide
// what may be opened; this only opens and logs a refusal.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelkor {

// ShellExecuteW's "open" of a file, program or address, shown normally: the
// shell's own result, above 32 when the handler started.
std::intptr_t shell_execute_open(std::string_view target);

// False when the shell refused (no handler, or the handler could not start).
bool open_with_shell(std::string_view url);

} // namespace zelkor
