#include "wire/diagnostics.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace zelkor::wire {

bool debug_enabled() {
    return GetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", nullptr, 0) != 0;
}

void write_stderr(std::string_view text) {
    // Messages end in a bare LF, as on the wire; text mode would add a CR.
    static const bool binary = [] { return _setmode(_fileno(stderr), _O_BINARY) != -1; }();
    (void)binary;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void debug_log(std::string_view text) {
    if (!debug_enabled()) return;
    std::string line = "dragdbg: ";
    line.append(text).push_back('\n');
    write_stderr(line);
}

} // namespace zelkor::wire
