// Memory benchmark under Wine: the launcher's working set in no-main-window
// mode once it is up and idle, and again after a soak of requests, against idle
// GUI programs measured in the same run. The working set is read from this
// side (K32GetProcessMemoryInfo on the child's process handle).
//   memory_bench.exe <zelkor-launcher.exe> <idle_gui.exe> [runs] [soak requests]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"

namespace {

using bench::median;
using bench::quoted_path;

constexpr DWORD kLimitMs = 30000;

// One overlapped transfer with its own event and a deadline.
bool transfer(HANDLE h, bool write, void* buf, DWORD n, DWORD& moved) {
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = ev;
    const BOOL started =
        write ? WriteFile(h, buf, n, nullptr, &ov) : ReadFile(h, buf, n, nullptr, &ov);
    bool done = started || GetLastError() == ERROR_IO_PENDING;
    if (done && WaitForSingleObject(ev, kLimitMs) != WAIT_OBJECT_0) {
        CancelIoEx(h, &ov);
        done = false;
    }
    done = GetOverlappedResult(h, &ov, &moved, TRUE) && done && moved > 0;
    CloseHandle(ev);
    return done;
}

bool write_all(HANDLE h, const std::string& s) {
    for (size_t off = 0; off < s.size();) {
        DWORD m = 0;
        if (!transfer(h, true, const_cast<char*>(s.data() + off),
                      static_cast<DWORD>(s.size() - off), m))
            return false;
        off += m;
    }
    return true;
}

// The serving end of one connection and the process on the other end.
class Session {
  public:
    // Starts `program` + " " + the pipe name + `arguments`.
    Session(const std::wstring& program, const std::wstring& arguments, int serial) {
        name_ = L"\\\\.\\pipe\\zelkor-memory-bench-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(serial);
        pipe_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536,
                                 0, nullptr);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring line = program + L" " + name_ + arguments;
        if (pipe_ == INVALID_HANDLE_VALUE || !CreateProcessW(nullptr, line.data(), nullptr, nullptr,
                                                             FALSE, 0, nullptr, nullptr, &si, &pi))
            return;
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        OVERLAPPED ov{};
        ov.hEvent = ev;
        DWORD m = 0;
        connected_ = ConnectNamedPipe(pipe_, &ov) || GetLastError() == ERROR_PIPE_CONNECTED ||
                     (GetLastError() == ERROR_IO_PENDING &&
                      WaitForSingleObject(ev, kLimitMs) == WAIT_OBJECT_0 &&
                      GetOverlappedResult(pipe_, &ov, &m, FALSE));
        if (!connected_) CancelIoEx(pipe_, &ov);
        CloseHandle(ev);
    }
    ~Session() {
        if (process_) {
            if (connected_) write_all(pipe_, "QUIT\n");
            DisconnectNamedPipe(pipe_);
            if (WaitForSingleObject(process_, kLimitMs) != WAIT_OBJECT_0)
                TerminateProcess(process_, 1);
            CloseHandle(process_);
        }
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool connected() const { return connected_; }
    HANDLE pipe() const { return pipe_; }

    // Reads lines until one begins with `prefix`; false at the deadline or the end.
    bool wait_line(const std::string& prefix) {
        for (;;) {
            size_t lf;
            while ((lf = pending_.find('\n')) != std::string::npos) {
                const bool hit = pending_.compare(0, prefix.size(), prefix) == 0;
                pending_.erase(0, lf + 1);
                if (hit) return true;
            }
            char buf[4096];
            DWORD m = 0;
            if (!transfer(pipe_, false, buf, sizeof buf, m)) return false;
            pending_.append(buf, m);
        }
    }

    // Working set in MiB, or a negative value when it cannot be read.
    double working_set_mib() const {
        PROCESS_MEMORY_COUNTERS pmc{};
        pmc.cb = sizeof pmc;
        if (!K32GetProcessMemoryInfo(process_, &pmc, sizeof pmc)) return -1;
        return static_cast<double>(pmc.WorkingSetSize) / (1024.0 * 1024.0);
    }

  private:
    std::wstring name_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE process_ = nullptr;
    bool connected_ = false;
    std::string pending_;
};

// Up and idle: the process answered a request, so its start-up is over and the
// thread that reads the pipe is waiting for more.
bool settle(Session& s, int serial) {
    const std::string id = "r" + std::to_string(serial);
    return write_all(s.pipe(), "OSA " + id + " script\n") && s.wait_line("GOT " + id + " ");
}

bool soak(Session& s, int requests) {
    std::string batch;
    for (int i = 0; i < requests; ++i)
        batch += "OSA s" + std::to_string(i) + " script\n";
    bool written = false;
    std::thread writer([&] {
        bool ok = true;
        for (size_t off = 0; ok && off < batch.size(); off += 65536)
            ok = write_all(s.pipe(), batch.substr(off, 65536));
        written = ok;
    });
    int replies = 0;
    while (replies < requests && s.wait_line("GOT s"))
        ++replies;
    writer.join();
    return written && replies == requests;
}

[[noreturn]] void cannot_measure(const char* what) {
    std::fprintf(stderr, "memory_bench: cannot measure: %s\n", what);
    std::exit(1);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: memory_bench <zelkor-launcher.exe> <idle_gui.exe> [runs] [soak requests]\n");
        return 2;
    }
    const std::wstring launcher = quoted_path(argv[1]) + L" page.html";
    const std::wstring idle = quoted_path(argv[2]);
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 9;
    const int soak_requests = argc > 4 ? std::max(1, _wtoi(argv[4])) : 200000;
    SetEnvironmentVariableW(L"ZELKOR_NO_MAIN_WINDOW", L"1");
    SetEnvironmentVariableW(L"ZELKOR_PIPE_TOKEN", L"memory-bench");

    struct Figure {
        const char* label;
        std::wstring program, arguments;
        const char* first_line; // what the process sends once it is connected
        std::vector<double> mib;
    } figures[] = {
        {"idle GUI program (baseline)", idle, L"", nullptr, {}},
        {"idle GUI program with a hidden window", idle, L" --window", nullptr, {}},
        {"launcher, no main window, after start", launcher, L"", "HELLO ", {}},
    };
    // The figures take turns so that a busy moment of the machine hits all alike.
    int serial = 0;
    for (int i = 0; i < runs; ++i) {
        for (Figure& f : figures) {
            Session s(f.program, f.arguments, ++serial);
            if (!s.connected()) cannot_measure(f.label);
            if (f.first_line && !s.wait_line(f.first_line))
                cannot_measure("no HELLO from the launcher");
            if (!settle(s, serial)) cannot_measure("no answer to the settling request");
            const double ws = s.working_set_mib();
            if (ws < 0) cannot_measure("K32GetProcessMemoryInfo failed");
            f.mib.push_back(ws);
        }
    }
    std::printf("memory benchmark under Wine, working set, median of %d runs\n", runs);
    const double base = median(figures[0].mib);
    for (const Figure& f : figures)
        std::printf("%-45s %7.1f MiB  ratio %.2f x baseline\n", f.label, median(f.mib),
                    median(f.mib) / base);

    Session s(launcher, L"", ++serial);
    if (!s.connected() || !s.wait_line("HELLO ") || !settle(s, serial))
        cannot_measure("the launcher for the soak did not start");
    const double before = s.working_set_mib();
    if (!soak(s, soak_requests)) cannot_measure("the soak's requests were not all answered");
    const double after = s.working_set_mib();
    const std::string label = "launcher after " + std::to_string(soak_requests) + " requests";
    std::printf("%-45s %7.1f MiB  ratio %.2f x baseline (%+.1f MiB in the soak)\n", label.c_str(),
                after, after / base, after - before);
    return 0;
}
