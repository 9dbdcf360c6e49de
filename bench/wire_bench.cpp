// Wire benchmarks under Wine. Every launcher figure is printed next to a raw
// named-pipe baseline measured in the same run, and as a ratio to it, because
// Wine's pipe calls cost far more than Windows' and vary from machine to machine.
//   wire_bench.exe <zelkor-launcher.exe> [runs]
// Internal roles (the baselines' client processes):
//   wire_bench.exe --sink PIPE    read lines until "QUIT"
//   wire_bench.exe --echo PIPE    send every line back
//   wire_bench.exe --hello PIPE   connect, send "HELLO x", wait for the end
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_common.h"
#include "wire/line_assembler.h"

namespace {

using namespace bench;

// Both streaming measurements send this many lines; pings are fewer because each one waits for its
// echo before the next goes out.
constexpr int kLines = 20000;
constexpr int kPings = 2000;

// Overlapped transfer with its own event, the way the launcher moves bytes.
bool transfer(HANDLE h, bool write, void* buf, DWORD n, DWORD& moved) {
    // The event belongs to this one transfer, so a read and a write can be under way on the same
    // pipe handle at once, as in request_stream. Waiting on the handle itself could not tell which
    // of the two had finished.
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = ev;
    BOOL ok = write ? WriteFile(h, buf, n, nullptr, &ov) : ReadFile(h, buf, n, nullptr, &ov);
    // Waiting with TRUE keeps ov and buf alive until the system is done with them, and also fills
    // in moved when the call completed at once. A transfer of zero bytes counts as failure, so the
    // loops built on this always advance or stop.
    bool done = (ok || GetLastError() == ERROR_IO_PENDING) &&
                GetOverlappedResult(h, &ov, &moved, TRUE) && moved > 0;
    CloseHandle(ev);
    return done;
}

// A write may move fewer bytes than asked, so the rest is sent from the new offset until all is
// out. An empty string succeeds without touching the pipe.
bool write_all(HANDLE h, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
        DWORD m = 0;
        if (!transfer(h, true, const_cast<char*>(s.data() + off), (DWORD)(s.size() - off), m))
            return false;
        off += m;
    }
    return true;
}

// Splits the byte stream into lines and keeps what follows a line feed for the next call: after
// reading "a\nb", next gives "a" and holds "b". Text without a final line feed is not delivered
// when the pipe ends. The handle is borrowed, not closed here.
struct LineReader {
    HANDLE h;
    std::string pending;
    bool next(std::string& line) {
        for (;;) {
            auto lf = pending.find('\n');
            if (lf != std::string::npos) {
                line = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                return true;
            }
            char buf[4096];
            DWORD m = 0;
            if (!transfer(h, false, buf, sizeof buf, m)) return false;
            pending.append(buf, m);
        }
    }
};

// Tries for about a second, 200 attempts 5 ms apart. The overlapped flag is required because
// transfer passes an OVERLAPPED on this handle.
HANDLE open_client(const wchar_t* name) {
    for (int i = 0; i < 200; ++i) {
        HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        Sleep(5);
    }
    return INVALID_HANDLE_VALUE;
}

// Any role other than --hello and --echo acts as the sink. The hello and echo roles do not look
// for QUIT; they leave when the server disconnects and their read fails.
int client_role(const std::wstring& role, const wchar_t* name) {
    HANDLE h = open_client(name);
    if (h == INVALID_HANDLE_VALUE) return 1;
    LineReader r{h, {}};
    std::string line;
    if (role == L"--hello") {
        write_all(h, "HELLO x\n");
        while (r.next(line)) {
        }
    } else if (role == L"--echo") {
        while (r.next(line))
            write_all(h, line + "\n");
    } else {
        // The launcher's own framing, so that the baseline differs only in what follows.
        zelkor::wire::LineAssembler assembler;
        char buf[4096];
        DWORD m = 0;
        // Stays set once QUIT was seen, even if more lines follow it in the same chunk.
        bool quit = false;
        while (!quit && transfer(h, false, buf, sizeof buf, m))
            assembler.feed(std::string_view(buf, m),
                           [&](std::string_view line) { quit = quit || line == "QUIT"; });
    }
    return 0;
}

// Owns the single instance of the pipe. It is constructed before the client process is started, so
// the name already exists when the client tries to open it.
struct Server {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    explicit Server(const std::wstring& name) {
        pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0,
                                nullptr);
    }
    ~Server() { CloseHandle(pipe); }
    bool accept() {
        HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        OVERLAPPED ov{};
        ov.hEvent = ev;
        // The client may open the pipe before this call is made; ERROR_PIPE_CONNECTED reports
        // exactly that and counts as success.
        bool ok = ConnectNamedPipe(pipe, &ov) || GetLastError() == ERROR_PIPE_CONNECTED;
        DWORD m;
        if (!ok && GetLastError() == ERROR_IO_PENDING) {
            // A client that never comes must not hang the benchmark.
            if (WaitForSingleObject(ev, 30000) != WAIT_OBJECT_0) CancelIo(pipe);
            // After a cancel this still waits for the operation to end, since ov lives on this
            // stack frame. It then yields false, unless the client connected just before the
            // cancel.
            ok = GetOverlappedResult(pipe, &ov, &m, TRUE);
        }
        CloseHandle(ev);
        return ok;
    }
};

HANDLE start(const std::wstring& cmd) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may modify the command line buffer, so it gets a writable copy. The caller
    // owns the returned process handle.
    std::wstring line = cmd;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// A new number for each measurement keeps a client that lingers from an earlier one away from the
// next pipe; the process id separates concurrent benchmarks.
int g_counter = 0;
std::wstring fresh_pipe() {
    return L"\\\\.\\pipe\\zelkor-bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++g_counter);
}

// Streams kLines lines in 64 KiB writes plus QUIT; ms until the reader process exits.
double intake(const std::function<std::wstring(const std::wstring&)>& command) {
    const std::wstring name = fresh_pipe();
    Server s(name);
    HANDLE p = start(command(name));
    if (!p || !s.accept()) return -1;
    std::string batch;
    for (int i = 0; i < kLines; ++i) {
        char l[64];
        // Each line is 43 bytes with its line feed, so the 20000 lines and QUIT make 860005 bytes,
        // sent as 14 writes, the last one short.
        std::snprintf(l, sizeof l, "NOOP %06d %s\n", i, "abcdefghijklmnopqrstuvwxyz0123");
        batch += l;
    }
    batch += "QUIT\n";
    // The clock starts after the connection and after the batch is built, so process start-up is
    // left out. The reader's exit is the end mark because QUIT comes behind all the other lines.
    const double t0 = now_ms();
    for (size_t off = 0; off < batch.size(); off += 65536)
        write_all(s.pipe, batch.substr(off, 65536));
    const bool exited = WaitForSingleObject(p, 60000) == WAIT_OBJECT_0;
    const double t = now_ms() - t0;
    if (!exited) TerminateProcess(p, 1);
    CloseHandle(p);
    return exited ? t : -1;
}

// ms from process start until its first line arrives.
double to_first_line(const std::function<std::wstring(const std::wstring&)>& command,
                     const wchar_t* env_token) {
    const std::wstring name = fresh_pipe();
    Server s(name);
    // The child inherits this environment at creation. The variable is removed again right after
    // the start, so processes started later do not receive the token.
    if (env_token) SetEnvironmentVariableW(L"ZELKOR_PIPE_TOKEN", env_token);
    const double t0 = now_ms();
    HANDLE p = start(command(name));
    SetEnvironmentVariableW(L"ZELKOR_PIPE_TOKEN", nullptr);
    if (!p || !s.accept()) return -1;
    LineReader r{s.pipe, {}};
    std::string line;
    const bool got = r.next(line);
    // Taken before the shutdown below, so only process creation, connection and the first line are
    // counted.
    const double t = now_ms() - t0;
    write_all(s.pipe, "QUIT\n");
    // Disconnecting makes the client's pending read fail, which is what ends the hello role.
    DisconnectNamedPipe(s.pipe);
    WaitForSingleObject(p, 20000);
    CloseHandle(p);
    return got ? t : -1;
}

double raw_round_trip_us() {
    const std::wstring name = fresh_pipe();
    Server s(name);
    HANDLE p = start(L"\"" + self_path() + L"\" --echo " + name);
    if (!p || !s.accept()) return -1;
    LineReader r{s.pipe, {}};
    std::string line;
    const double t0 = now_ms();
    int echoed = 0;
    // Only one line is in flight at a time, so this measures latency rather than throughput.
    while (echoed < kPings && write_all(s.pipe, "PING 0123456789abcdef0123456789\n") &&
           r.next(line))
        ++echoed;
    const double t = now_ms() - t0;
    DisconnectNamedPipe(s.pipe);
    WaitForSingleObject(p, 20000);
    CloseHandle(p);
    // Total milliseconds become microseconds per trip: 100 ms for 2000 pings gives 50 us.
    return echoed == kPings ? 1000.0 * t / kPings : -1;
}

// N request lines in 64 KiB writes, then N reply lines read back; ms for all.
double request_stream(const std::function<std::wstring(const std::wstring&)>& command,
                      bool skip_first_line) {
    const std::wstring name = fresh_pipe();
    Server s(name);
    HANDLE p = start(command(name));
    if (!p || !s.accept()) return -1;
    LineReader r{s.pipe, {}};
    std::string line;
    // Left unread, this line would be counted as a reply, and the loop would stop with one answer
    // still outstanding. Reading it before the clock starts also keeps start-up out of the figure.
    if (skip_first_line) r.next(line); // the launcher's theme report
    std::string batch;
    for (int i = 0; i < kLines; ++i)
        batch += "OSA r" + std::to_string(i) + " script\n";
    const double t0 = now_ms();
    // Requests are written on a second thread while replies are read here. With a single thread,
    // both pipe directions could fill up and each side would block on its write.
    std::thread writer([&] {
        for (size_t off = 0; off < batch.size(); off += 65536)
            write_all(s.pipe, batch.substr(off, 65536));
    });
    int replies = 0;
    // Replies are counted, not matched to their request ids.
    while (replies < kLines && r.next(line))
        ++replies;
    const double t = now_ms() - t0;
    // The writer uses batch and the pipe by reference, so it must finish before QUIT is sent and
    // the pipe is disconnected.
    writer.join();
    write_all(s.pipe, "QUIT\n");
    DisconnectNamedPipe(s.pipe);
    WaitForSingleObject(p, 20000);
    CloseHandle(p);
    return replies == kLines ? t : -1;
}

// The median of `runs` measurements; a failed one (negative) ends the benchmark,
// which never prints a figure it did not measure.
template <typename F> double median_of(int runs, const char* what, F f) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        const double value = f();
        if (value < 0) std::exit(cannot_measure("wire_bench", what));
        v.push_back(value);
    }
    std::sort(v.begin(), v.end());
    // With 5 runs this is the third smallest value; with an even count it is the upper of the two
    // middle ones. The caller passes at least one run, so v is not empty.
    return v[v.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Checked before anything else, because the baselines start this same program again with a
    // role and a pipe name.
    if (argc >= 3 && argv[1][0] == L'-' && argv[1][1] == L'-') return client_role(argv[1], argv[2]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wire_bench <zelkor-launcher.exe> [runs]\n");
        return 2;
    }
    const std::wstring launcher = windows_path(argv[1]);
    if (GetFileAttributesW(launcher.c_str()) == INVALID_FILE_ATTRIBUTES)
        return cannot_measure("wire_bench", "its first argument names no launcher file");
    // Text that is not a number converts to 0 and is raised to one run.
    const int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    const std::wstring self = L"\"" + self_path() + L"\"";
    auto raw = [&](const wchar_t* role) {
        // Captures by value, since the returned command builder outlives the call that received
        // role.
        return [=](const std::wstring& pipe) { return self + L" " + role + L" " + pipe; };
    };
    auto host = [&](const std::wstring& pipe) {
        return L"\"" + launcher + L"\" page.html " + pipe;
    };

    // The wire alone: no browser window is needed for these figures.
    SetEnvironmentVariableW(L"ZELKOR_NO_MAIN_WINDOW", L"1");
    std::printf("wire benchmarks under Wine, median of %d runs\n", runs);
    const double rt = median_of(runs, "the raw pipe round trip", raw_round_trip_us);
    std::printf("raw pipe round trip (line out, line back):  %8.1f us   (baseline)\n", rt);

    const double raw_in =
        median_of(runs, "the raw pipe intake", [&] { return intake(raw(L"--sink")); });
    // The same measurement as the sink's, with only the command changed, so a ratio of 1.50 means
    // the launcher took half as long again as the baseline.
    const double host_in = median_of(runs, "the launcher's intake", [&] { return intake(host); });
    std::printf("raw pipe intake, %d lines:               %8.1f ms  %9.0f lines/s (baseline)\n",
                kLines, raw_in, kLines * 1000.0 / raw_in);
    std::printf("launcher intake, %d lines:               %8.1f ms  %9.0f lines/s  ratio %.2f x "
                "baseline time\n",
                kLines, host_in, kLines * 1000.0 / host_in, host_in / raw_in);

    const double raw_req =
        median_of(runs, "the raw pipe echo", [&] { return request_stream(raw(L"--echo"), false); });
    const double host_req =
        median_of(runs, "the launcher's OSA answers", [&] { return request_stream(host, true); });
    std::printf("raw pipe echo, %d lines:                 %8.1f ms  %9.0f lines/s (baseline)\n",
                kLines, raw_req, kLines * 1000.0 / raw_req);
    std::printf("launcher OSA requests answered, %d:     %8.1f ms  %9.0f cmds/s   ratio %.2f x "
                "baseline time\n",
                kLines, host_req, kLines * 1000.0 / host_req, host_req / raw_req);

    const double raw_hello = median_of(runs, "the raw client's first line",
                                       [&] { return to_first_line(raw(L"--hello"), nullptr); });
    const double host_hello = median_of(runs, "the launcher's HELLO",
                                        [&] { return to_first_line(host, L"bench-token"); });
    std::printf("raw client start to first line:             %8.1f ms  (baseline)\n", raw_hello);
    std::printf("launcher start to HELLO:                    %8.1f ms  ratio %.2f x baseline\n",
                host_hello, host_hello / raw_hello);
    return 0;
}
