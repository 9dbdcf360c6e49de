// Handing an address to the user's default handler (the default browser for
// web addresses, the registered program for other schemes). Callers decide
// what may be opened; this only opens and logs a refusal.
#pragma once

#include <string_view>

namespace zelkor {

// False when the shell refused (no handler, or the handler could not start).
bool open_with_shell(std::string_view url);

} // namespace zelkor
