// Run-mode benchmark under Wine: a small child started through
// "zelkor-launcher --run" against the same child started directly, as a ratio
// measured in the same run (Wine's process start dominates both). Two children:
// this console program (kernel32 only), which run mode's CREATE_NO_WINDOW gives
// a console of its own, and a GUI program that loads user32.
//   run_bench.exe <zelkor-launcher.exe> <bench_idle_gui.exe> [runs]
//   run_bench.exe --child      the console child: exits at once with kChildCode
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {

using bench::median;
using bench::now_ms;
using bench::quoted_path;

constexpr DWORD kChildCode = 7; // bench_idle_gui --exit exits with it too
constexpr DWORD kUsageCode = 1;
constexpr DWORD kLimitMs = 60000;

std::wstring self_path() {
    wchar_t p[MAX_PATH];
    GetModuleFileNameW(nullptr, p, MAX_PATH);
    return p;
}

// Standard handles for the measured processes: the usage text goes nowhere.
HANDLE null_device() {
    static const HANDLE nul = [] {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
    }();
    return nul;
}

// ms from CreateProcessW until the process has exited with `expected_code`;
// negative when it could not be started or ended otherwise.
double time_to_exit(const std::wstring& command, DWORD expected_code) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = null_device();
    PROCESS_INFORMATION pi{};
    std::wstring line = command;
    const double t0 = now_ms();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi))
        return -1;
    const bool ended = WaitForSingleObject(pi.hProcess, kLimitMs) == WAIT_OBJECT_0;
    const double t = now_ms() - t0;
    DWORD code = 0;
    const bool ok = ended && GetExitCodeProcess(pi.hProcess, &code) && code == expected_code;
    if (!ended) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ok ? t : -1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wstring(argv[1]) == L"--child") return static_cast<int>(kChildCode);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: run_bench <zelkor-launcher.exe> <bench_idle_gui.exe> [runs]\n");
        return 2;
    }
    if (null_device() == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "run_bench: cannot measure: no NUL device for the children\n");
        return 1;
    }
    const std::wstring launcher = quoted_path(argv[1]);
    const std::wstring gui_child = quoted_path(argv[2]) + L" --exit";
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 9;
    const std::wstring console_child = L"\"" + self_path() + L"\" --child";
    struct Figure {
        const char* label;
        std::wstring command;
        DWORD code;
        int baseline; // index of the figure this one is compared with
        std::vector<double> ms;
    } figures[] = {
        {"console child started directly", console_child, kChildCode, 0, {}},
        {"console child started through --run",
         launcher + L" --run " + console_child,
         kChildCode,
         0,
         {}},
        {"GUI child started directly", gui_child, kChildCode, 2, {}},
        {"GUI child started through --run", launcher + L" --run " + gui_child, kChildCode, 2, {}},
        {"launcher alone (usage text, no child)", launcher, kUsageCode, 0, {}},
    };
    // One unmeasured round loads every file into the page cache; then the
    // figures take turns so that a busy moment of the machine hits all alike.
    for (int i = -1; i < runs; ++i) {
        for (Figure& f : figures) {
            const double t = time_to_exit(f.command, f.code);
            if (t < 0) {
                std::fprintf(stderr,
                             "run_bench: cannot measure \"%s\": it did not start or did "
                             "not exit with code %lu\n",
                             f.label, f.code);
                return 1;
            }
            if (i >= 0) f.ms.push_back(t);
        }
    }
    std::printf("run-mode benchmark under Wine, median of %d runs (start to exit)\n", runs);
    for (const Figure& f : figures) {
        const Figure& base = figures[f.baseline];
        if (&f == &base)
            std::printf("%-40s %8.1f ms  (baseline)\n", f.label, median(f.ms));
        else
            std::printf("%-40s %8.1f ms  ratio %.2f x %s\n", f.label, median(f.ms),
                        median(f.ms) / median(base.ms), base.label);
    }
    return 0;
}
