// Standard-error diagnostics and the line-break guard of send_line, in-process
// under Wine with standard error redirected to a file.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <gtest/gtest.h>

#include "common/diagnostics.h"
#include "wire/pipe_transport.h"

namespace zelkor::wire {
namespace {

// Runs `body` with standard error going to a temporary file; returns what it wrote.
template <typename Body> std::string captured_stderr(Body body) {
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"err", 0, path);
    // Whatever is already buffered goes out to the old target first, so it cannot end up in the
    // temporary file.
    std::fflush(stderr);
    // The duplicate keeps the original target open, since _dup2 below closes the descriptor that
    // stderr uses. Without it there would be nothing to put back.
    const int saved = _dup(_fileno(stderr));
    FILE* file = _wfopen(path, L"wb");
    _dup2(_fileno(file), _fileno(stderr));
    body();
    // This flush has to come before the descriptor is put back, or text still in the buffer would
    // go to the original standard error and be missing from the result.
    std::fflush(stderr);
    _dup2(saved, _fileno(stderr));
    _close(saved);
    std::fclose(file);
    std::string text;
    // Binary mode leaves the bytes untouched, so the exact comparisons in the tests see line ends
    // as they are in the file.
    if (FILE* in = _wfopen(path, L"rb")) {
        char buf[512];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
            text.append(buf, n);
        std::fclose(in);
    }
    DeleteFileW(path);
    return text;
}

TEST(Diagnostics, DebugSwitchGovernsTheTraces) {
    // With the switch on, the four calls below leave three lines: one for each of the two raw line
    // breaks, none for the well-formed event, and one from debug_log.
    const struct {
        bool debug;
        const char* expected;
    } cases[] = {
        {true, "launcher: dropped a wire line with a raw line break\n"
               "launcher: dropped a wire line with a raw line break\n"
               "dragdbg: drag started\n"},
        {false, ""},
    };
    for (const auto& c : cases) {
        // An empty string still defines the variable and nullptr removes it, so the first case
        // shows that being set is enough, whatever the value.
        SetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", c.debug ? "" : nullptr);
        const std::string err = captured_stderr([] {
            send_line("EVENT a\nb"); // never sent, whether connected or not
            // The carriage return sits in the second argument here, and the same guard message is
            // expected as for a newline given to send_line.
            send_got("r1", "{\r}");
            send_line("EVENT fine"); // not connected: discarded quietly
            debug_log("drag started");
        });
        EXPECT_EQ(err, c.expected) << "debug " << c.debug;
    }
    SetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", nullptr);
}

// Each report runs on one line so that __LINE__ there is where it was made.
struct FailureReport {
    const char* what;
    const char* code;
    // Gives the line the report was made on, or -1 when check_hr took a failure code for a
    // success.
    int (*report)();
};

const FailureReport kFailureReports[] = {
    {"opening the door", "(hr 0x80004005)",
     [] { return check_hr(E_FAIL, "opening the door") ? -1 : __LINE__; }},
    {"reading the key", "(error 0x00000005)",
     [] { return log_win32_failure(ERROR_ACCESS_DENIED, "reading the key"), __LINE__; }},
    {"handling a click", "(exception boom)",
     [] {
         // log_exception is given only the name of the step, so it is called inside the handler,
         // while the exception is still the current one.
         try {
             throw std::runtime_error("boom");
         } catch (...) {
             return log_exception("handling a click"), __LINE__;
         }
     }},
};

TEST(Diagnostics, FailureReportsNameWhatTheCodeAndThePlaceUnderTheSwitchOnly) {
    for (const bool debug : {true, false}) {
        SetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", debug ? "1" : nullptr);
        for (const auto& c : kFailureReports) {
            int line = 0;
            const std::string err = captured_stderr([&] { line = c.report(); });
            // This stands before the look at the switch, so check_hr has to return false for
            // E_FAIL even when nothing is written.
            ASSERT_GT(line, 0) << c.what << ": reported as a success";
            if (!debug) {
                EXPECT_EQ(err, "") << c.what;
                continue;
            }
            // The place is expected as the bare file name without directories, then a colon and
            // the line that the report handed back.
            const std::string place = "diagnostics_wintest.cpp:" + std::to_string(line);
            EXPECT_EQ(err, "dragdbg: failed: " + std::string(c.what) + " " + c.code + " at " +
                               place + "\n");
        }
    }
    SetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", nullptr);
}

TEST(Diagnostics, SuccessesWriteNothing) {
    // The switch is on, so an empty capture means that success is silent and not merely that
    // traces are off.
    SetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", "1");
    // S_FALSE is a success code with the value 1, so a check that compared with S_OK alone would
    // fail here.
    for (const HRESULT hr : {S_OK, S_FALSE}) {
        bool ok = false;
        EXPECT_EQ(captured_stderr([&] { ok = check_hr(hr, "a step"); }), "") << hr;
        EXPECT_TRUE(ok) << hr;
    }
    SetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", nullptr);
}

} // namespace
} // namespace zelkor::wire
