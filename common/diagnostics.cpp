#include "common/diagnostics.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>
#include <string>

namespace zelkor {
namespace {

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string place(const std::source_location& where) {
    std::string_view file = where.file_name();
    if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    return std::string(file) + ":" + std::to_string(where.line());
}

void log_failed(std::string_view what, const std::string& detail,
                const std::source_location& where) {
    if (!debug_enabled()) return;
    debug_log("failed: " + std::string(what) + " (" + detail + ") at " + place(where));
}

} // namespace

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

bool check_hr(std::int32_t hr, std::string_view what, std::source_location where) {
    if (hr >= 0) return true;
    log_failed(what, "hr " + hex(static_cast<std::uint32_t>(hr)), where);
    return false;
}

void log_win32_failure(std::uint32_t error, std::string_view what, std::source_location where) {
    log_failed(what, "error " + std::to_string(error), where);
}

void log_exception(std::string_view what, std::source_location where) {
    std::string detail = "exception";
    try {
        if (auto current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::exception& failure) {
        detail += std::string(": ") + failure.what();
    } catch (...) {
        detail += " of an unknown type";
    }
    log_failed(what, detail, where);
}

} // namespace zelkor
