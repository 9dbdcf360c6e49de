/*
 * Writes failure reports and debug lines to standard error. check_hr, log_win32_failure and
 * log_exception reduce their case to log_failed, which formats one line on the stack and passes it
 * to write_stderr. debug_log builds its line in a std::string instead, so it does allocate. The
 * debug switch is tested before formatting; write_stderr itself does not look at it.
 */
#include "common/diagnostics.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>
#include <string>

namespace zelkor {
namespace {

// Cuts after the last slash of either kind: "src/common/a.cpp" gives "a.cpp". The view points into
// the source location's own static text, so nothing is copied.
std::string_view file_name_of(const std::source_location& where) noexcept {
    std::string_view file = where.file_name();
    if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    return file;
}

// Formats into a fixed buffer: a failure report must not need the memory
// whose lack may be the failure. Long texts are cut.
void log_failed(std::string_view what, std::string_view kind, std::uint32_t code,
                std::string_view detail, const std::source_location& where) noexcept {
    if (!debug_enabled()) return;
    char line[640];
    const std::string_view file = file_name_of(where);
    int n = 0;
    // An empty kind marks an exception, which has a text and no code.
    if (kind.empty()) {
        n = std::snprintf(line, sizeof line, "dragdbg: failed: %.*s (exception %.*s) at %.*s:%u\n",
                          static_cast<int>(what.size()), what.data(),
                          static_cast<int>(detail.size()), detail.data(),
                          static_cast<int>(file.size()), file.data(),
                          static_cast<unsigned>(where.line()));
    } else {
        n = std::snprintf(line, sizeof line, "dragdbg: failed: %.*s (%.*s 0x%08X) at %.*s:%u\n",
                          static_cast<int>(what.size()), what.data(), static_cast<int>(kind.size()),
                          kind.data(), static_cast<unsigned>(code), static_cast<int>(file.size()),
                          file.data(), static_cast<unsigned>(where.line()));
    }
    if (n <= 0) return;
    std::size_t length = static_cast<std::size_t>(n);
    // snprintf returns the length the whole text needed. For 700 the length becomes 639 and
    // line[638] is overwritten with the line feed, so a cut line still ends properly; the null at
    // line[639] is not written out.
    if (length >= sizeof line) {
        length = sizeof line - 1;
        line[length - 1] = '\n';
    }
    write_stderr(std::string_view(line, length));
}

} // namespace

bool debug_enabled() noexcept {
    // With no buffer the call returns the size needed, null included: "1" gives 2, an unset
    // variable 0.
    return GetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", nullptr, 0) != 0;
}

// The static's initialiser sets binary mode once, at the first call; threads arriving meanwhile
// wait for it.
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

bool check_hr(std::int32_t hr, std::string_view what, std::source_location where) noexcept {
    // Failure is the sign bit: S_FALSE (1) passes, 0x80004005 is negative and is logged.
    if (hr >= 0) return true;
    log_failed(what, "hr", static_cast<std::uint32_t>(hr), {}, where);
    return false;
}

void log_win32_failure(std::uint32_t error, std::string_view what,
                       std::source_location where) noexcept {
    log_failed(what, "error", error, {}, where);
}

void log_exception(std::string_view what, std::source_location where) noexcept {
    const char* detail = "none in flight";
    try {
        // Rethrowing is how the type is found out; outside a catch block the pointer is null and
        // the first text stays.
        if (auto current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::exception& failure) {
        detail = failure.what();
    } catch (...) {
        detail = "of an unknown type";
    }
    log_failed(what, {}, 0, detail, where);
}

} // namespace zelkor
