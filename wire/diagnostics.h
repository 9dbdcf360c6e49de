// Standard-error diagnostics. The debug switch (ZELKOR_LAUNCHER_DEBUG, any
// value) is looked up at every call so that tests can rely on it per process.
#pragma once

#include <string_view>

namespace zelkor::wire {

bool debug_enabled();

// Writes the text as is and flushes; safe from any thread.
void write_stderr(std::string_view text);

// "dragdbg: <text>\n" under the debug switch only.
void debug_log(std::string_view text);

} // namespace zelkor::wire
