// Standard-error diagnostics and the line-break guard of send_line, in-process
// under Wine with standard error redirected to a file.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <gtest/gtest.h>

#include "common/diagnostics.h"
#include "wire/pipe_transport.h"

namespace zelkor::wire {
namespace {

// Runs `body` with standard error going to a temporary file; returns what it wrote.
template <typename Body> std::string captured_stderr(Body body) {
    // The swap is done at descriptor level, so code that writes through the C runtime's stderr
    // needs no change. The steps depend on their order: flush, save, redirect, run, flush,
    // restore, and only then read the file back.
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"err", 0, path);
    // Text already buffered belongs to the old target; without this flush it would turn up in the
    // captured text.
    std::fflush(stderr);
    // The duplicate keeps the original target open while descriptor 2's place is taken by the
    // file, and gives _dup2 something to restore from.
    const int saved = _dup(_fileno(stderr));
    FILE* file = _wfopen(path, L"wb");
    _dup2(_fileno(file), _fileno(stderr));
    body();
    // Must come before the restore, or output still in the buffer would go to the real standard
    // error and be missing from the result.
    std::fflush(stderr);
    _dup2(saved, _fileno(stderr));
    _close(saved);
    std::fclose(file);
    std::string text;
    // Binary mode leaves line ends untranslated on reading, so the text can be compared byte for
    // byte.
    if (FILE* in = _wfopen(path, L"rb")) {
        char buf[512];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
            text.append(buf, n);
        std::fclose(in);
    }
    // GetTempFileNameW with a unique number of 0 creates the file itself, so there is one to
    // remove after each capture.
    DeleteFileW(path);
    return text;
}

TEST(Diagnostics, DebugSwitchGovernsTheTraces) {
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
        // An empty value still defines the variable while a null pointer removes it, so this row
        // shows that presence turns the traces on, whatever the value.
        SetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", c.debug ? "" : nullptr);
        const std::string err = captured_stderr([] {
            // This line feed and the carriage return in the next call each give one "dropped"
            // line, which is why the expected text holds that line twice.
            send_line("EVENT a\nb"); // never sent, whether connected or not
            send_got("r1", "{\r}");
            send_line("EVENT fine"); // not connected: discarded quietly
            debug_log("drag started");
        });
        EXPECT_EQ(err, c.expected) << "debug " << c.debug;
    }
    SetEnvironmentVariableA("ZELKOR_LAUNCHER_DEBUG", nullptr);
}

} // namespace
} // namespace zelkor::wire
