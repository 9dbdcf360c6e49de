// Long wire lines under Wine: how long the launcher takes to read one line of
// 1, 16 and 64 MB, per MB, next to a raw named-pipe baseline measured in the
// same run and read the same way (4096-byte overlapped reads, one event each).
// Reading cost should be flat per MB: a ratio that grows with the size means the
// read path does work in proportion to what it has already buffered.
//
// Each long line is followed by "OSA <id> x", which the launcher's reader thread
// answers at once, so its GOT tells that the long line before it was read.
// Two kinds of long line go through the launcher (no main window):
//   - an unknown keyword: read, framed and matched, then dropped;
//   - EVAL: also cut, unescaped and posted (with no main window it runs nowhere).
//
//   long_line_bench.exe [runs [MB ...]]   (ZELKOR_TEST_LAUNCHER as for the tests;
//                                          defaults: 5 runs, 1 16 64 MB)
//   long_line_bench.exe --ack PIPE        internal: the baseline's client process
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_common.h"
#include "peer.h"

namespace {

using namespace bench;
using namespace peer;

constexpr DWORD kReadSize = 4096; // the launcher's read buffer
// The writer sends the way a runtime's stream would, a pipe buffer at a time;
// one write of the whole line costs Wine more the longer the line is.
constexpr std::size_t kWriteSize = 65536;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr Duration kLineLimit = 600s;

// One overlapped transfer with its own event, as the launcher moves bytes.
std::optional<DWORD> transfer(HANDLE pipe, bool write, void* buffer, DWORD length) {
    zelkor::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return std::nullopt;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    const BOOL started = write ? WriteFile(pipe, buffer, length, nullptr, &overlapped)
                               : ReadFile(pipe, buffer, length, nullptr, &overlapped);
    if (!started && GetLastError() != ERROR_IO_PENDING) return std::nullopt;
    DWORD moved = 0;
    if (!GetOverlappedResult(pipe, &overlapped, &moved, TRUE) || moved == 0) return std::nullopt;
    return moved;
}

// The baseline's client: reads the way the launcher does, keeps only the head of
// each line, and answers "OSA <id> ..." lines with "GOT <id> {}".
int ack_client(const std::wstring& name) {
    zelkor::UniqueFile pipe;
    for (int i = 0; i < 200 && !pipe; ++i) {
        pipe.reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (!pipe) Sleep(20);
    }
    if (!pipe) return 1;
    std::vector<char> buffer(kReadSize);
    std::string head; // the first bytes of the current line, enough for "OSA <id>"
    while (auto got = transfer(pipe.get(), false, buffer.data(), kReadSize)) {
        std::string_view bytes(buffer.data(), *got);
        for (;;) {
            const std::size_t lf = bytes.find('\n');
            const std::string_view part = bytes.substr(0, lf);
            if (head.size() < 64) head.append(part.substr(0, 64 - head.size()));
            if (lf == std::string_view::npos) break;
            if (head.starts_with("OSA ")) {
                std::string reply = "GOT " + head.substr(4, head.find(' ', 4) - 4) + " {}\n";
                if (!transfer(pipe.get(), true, reply.data(), static_cast<DWORD>(reply.size())))
                    return 1;
            }
            head.clear();
            bytes.remove_prefix(lf + 1);
        }
    }
    return 0;
}

// A line of exactly `bytes` bytes (LF excluded) starting with `keyword`; the
// filler has no backslash, so unescaping keeps its length.
std::string long_line(std::string_view keyword, std::size_t bytes) {
    std::string line(keyword);
    line.resize(std::max(bytes, line.size()), 'x');
    for (std::size_t i = keyword.size(); i < line.size(); i += 61)
        line[i] = ' ';
    line.push_back('\n');
    return line;
}

// One reader at the far end of a pipe: the launcher or the baseline client.
class ReaderSession {
  public:
    ReaderSession(const std::wstring& command_line, const LaunchOptions& options,
                  const std::string& label)
        : pipe_(unique_pipe_name(label)),
          reader_(command_line + L" " + quoted(widen(pipe_.name())), options) {}

    // Connects and checks that the reader answers at all.
    std::optional<std::string> start() {
        if (!pipe_.valid()) return "cannot create the bench pipe";
        if (!reader_.started()) return "cannot start the reader process";
        if (!pipe_.accept(30s)) return "the reader never connected";
        if (!send_and_await("", 30s)) return "the reader never answered its first request";
        return std::nullopt;
    }

    // Milliseconds from the first byte of `line` until the answer to the request
    // written after it; nothing when no answer came.
    std::optional<double> time_line(const std::string& line) {
        const double start = now_ms();
        if (!send_and_await(line, kLineLimit)) return std::nullopt;
        return now_ms() - start;
    }

    void finish() {
        pipe_.write_line("QUIT");
        pipe_.disconnect();
        if (!reader_.wait(30s)) reader_.kill();
    }
    std::string stderr_text() const { return reader_.stderr_text(); }

  private:
    bool send_and_await(const std::string& line, Duration limit) {
        const std::string id = "r" + std::to_string(++requests_);
        for (std::size_t at = 0; at < line.size(); at += kWriteSize)
            if (!pipe_.write(line.substr(at, kWriteSize), limit)) return false;
        if (!pipe_.write_line("OSA " + id + " x")) return false;
        const std::string answer = "GOT " + id + " ";
        for (;;) {
            auto reply = pipe_.read_line(limit);
            if (!reply) return false;
            if (reply->starts_with(answer)) return true;
        }
    }

    PipeServer pipe_;
    Process reader_;
    int requests_ = 0;
};

struct LineKind {
    const char* name;
    std::string_view keyword;
    bool launcher; // false: the raw baseline
};

constexpr LineKind kKinds[] = {
    {"raw pipe (baseline)", "XLINE ", false},
    {"launcher, unknown keyword", "XLINE ", true},
    {"launcher, EVAL", "EVAL ", true},
};

int fail(const std::string& why, const std::string& reader_stderr = {}) {
    return cannot_measure("long_line_bench",
                          reader_stderr.empty() ? why : why + "\n" + reader_stderr);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wstring(argv[1]) == L"--ack") return ack_client(argv[2]);
    const int runs = argc >= 2 ? std::max(1, _wtoi(argv[1])) : 5;
    std::vector<int> sizes_mb;
    for (int i = 2; i < argc; ++i)
        if (const int mb = _wtoi(argv[i]); mb > 0) sizes_mb.push_back(mb);
    if (sizes_mb.empty()) sizes_mb = {1, 16, 64};
    const std::wstring launcher = launcher_exe();
    if (!file_exists(launcher)) return fail("ZELKOR_TEST_LAUNCHER must name the built launcher");

    const LaunchOptions launcher_env =
        with_env({{"ZELKOR_NO_MAIN_WINDOW", "1"}}, {"ZELKOR_PIPE_TOKEN", "ZELKOR_LAUNCHER_DEBUG"});
    std::printf("long wire lines under Wine, median of %d runs; ms per MB (ratio to the raw "
                "pipe's ms per MB)\n",
                runs);
    for (const int mb : sizes_mb) {
        const std::size_t bytes = static_cast<std::size_t>(mb) * 1024 * 1024;
        std::vector<std::string> lines;
        for (const LineKind& kind : kKinds)
            lines.push_back(long_line(kind.keyword, bytes));
        std::vector<double> times[std::size(kKinds)];
        // Each run takes every kind in turn, so that a busy machine weighs on all alike.
        for (int run = 0; run < runs; ++run) {
            for (std::size_t k = 0; k < std::size(kKinds); ++k) {
                const LineKind& kind = kKinds[k];
                // A fresh reader each time: nothing kept from an earlier long line.
                ReaderSession session(kind.launcher ? launcher_command({L"page.html"})
                                                    : quoted(self_path()) + L" --ack",
                                      kind.launcher ? launcher_env : LaunchOptions{},
                                      "long-line-bench");
                if (auto problem = session.start()) return fail(*problem, session.stderr_text());
                const auto ms = session.time_line(lines[k]);
                if (!ms)
                    return fail(std::string(kind.name) + ": no answer after a " +
                                    std::to_string(mb) + " MB line",
                                session.stderr_text());
                times[k].push_back(*ms);
                session.finish();
            }
        }
        double per_mb[std::size(kKinds)] = {};
        for (std::size_t k = 0; k < std::size(kKinds); ++k)
            per_mb[k] = median(times[k]) / (static_cast<double>(lines[k].size()) / kMiB);
        std::printf("%3d MB line:", mb);
        for (std::size_t k = 0; k < std::size(kKinds); ++k) {
            std::printf("  %s %.2f ms/MB", kKinds[k].name, per_mb[k]);
            if (k > 0) std::printf(" (x%.2f)", per_mb[k] / per_mb[0]);
            std::printf(k + 1 < std::size(kKinds) ? ";" : "\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
