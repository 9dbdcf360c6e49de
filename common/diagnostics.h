// Standard-error diagnostics and the one way to report a failed call. The
// debug switch (ZELKOR_LAUNCHER_DEBUG, any value) is looked up at every call
// so that tests can rely on it per process. Safe from any thread.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace zelkor {

bool debug_enabled() noexcept;

// Writes the text as is and flushes.
void write_stderr(std::string_view text);

// "dragdbg: <text>\n" under the debug switch only.
void debug_log(std::string_view text);

// A failed call, under the debug switch: what was tried, the HRESULT or Win32
// error code in hex, and where in the source it happened, as
// "dragdbg: failed: <what> (hr 0x80004005) at file.cpp:12". Returns whether
// the result was a success, so a set-up step reads `if (!check_hr(hr, "..."))`.
// These never allocate or throw, so they are safe in any catch block and
// noexcept entry point.
bool check_hr(std::int32_t hr, std::string_view what,
              std::source_location where = std::source_location::current()) noexcept;
void log_win32_failure(std::uint32_t error, std::string_view what,
                       std::source_location where = std::source_location::current()) noexcept;
// Inside a catch block: names the exception (its what() when it has one).
void log_exception(std::string_view what,
                   std::source_location where = std::source_location::current()) noexcept;

} // namespace zelkor
