// Local file serving under Wine: a large file on a test share (a folder under
// the prefix's dosdevices\unc), requested through the launcher as a whole and
// as a closed 1 MB range just before its end; the stand-in reads the body from
// the response's stream in 1 MB reads. Each figure is bytes per second from the
// injected request to the stand-in's report, against ReadFile of the same bytes
// of the same file (1 MB reads) in this program, measured in the same run, and
// the median of the runs. The round trip of an injection that does no work is
// printed beside them, as the part of each figure that is not file reading.
//   file_serving_bench.exe [runs [MB]]   (ZELKOR_TEST_LAUNCHER, ZELKOR_TEST_STANDIN as for
//                                         the tests; 5 runs and 200 MB by default)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_common.h"
#include "peer.h"
#include "scripted_calls.h"
#include "standin.h"
#include "unc_share.h"

namespace {

using namespace bench;
using namespace peer;
using namespace peer::standin;

constexpr std::uint64_t kMb = 1 << 20;

int cannot_measure(const std::string& why) {
    return bench::cannot_measure("file_serving_bench", why);
}

bool write_big_file(const std::wstring& path, std::uint64_t size) {
    zelkor::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    std::vector<char> chunk(kMb);
    for (std::uint64_t done = 0; done < size; done += chunk.size()) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>((done + i) * 2654435761u >> 13);
        DWORD written = 0;
        if (!WriteFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written,
                       nullptr) ||
            written != chunk.size())
            return false;
    }
    return true;
}

// ms to read `length` bytes from `offset` with ReadFile; negative on failure.
double read_file_ms(const std::wstring& path, std::uint64_t offset, std::uint64_t length) {
    const double start = now_ms();
    zelkor::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return -1;
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file.get(), to, nullptr, FILE_BEGIN)) return -1;
    std::vector<char> chunk(kMb);
    std::uint64_t left = length;
    while (left > 0) {
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::uint64_t>(left, chunk.size()));
        if (!ReadFile(file.get(), chunk.data(), ask, &got, nullptr) || got == 0) return -1;
        left -= got;
    }
    return now_ms() - start;
}

std::string field_value(const Fields& line, const std::string& key) {
    for (const auto& f : line)
        if (f && f->starts_with(key + "=")) return f->substr(key.size() + 1);
    return {};
}

// ms from the injection to the stand-in's report of the response; negative
// when the answer is missing or is not `length` bytes with `status`.
double served_ms(ControlServer& control, const std::string& uri, const std::string& range,
                 const std::string& status, std::uint64_t length) {
    std::vector<std::string> fields = {"w1", "resource-request", uri};
    if (!range.empty()) fields.push_back(range);
    const double start = now_ms();
    if (!control.inject(fields)) return -1;
    const auto report = control.expect({"w1", "raised", "WebResourceRequested"}, 60s);
    const double elapsed = now_ms() - start;
    if (!report || field_value(*report, "status") != status ||
        field_value(*report, "length") != std::to_string(length))
        return -1;
    return elapsed;
}

double ping_ms(ControlServer& control, int n) {
    const std::string token = "p" + std::to_string(n);
    const double start = now_ms();
    if (!control.inject({"w1", "ping", token}) || !control.expect({"w1", "pong", token}, 10s))
        return -1;
    return now_ms() - start;
}

double mb_per_s(std::uint64_t bytes, double ms) {
    return static_cast<double>(bytes) / kMb / (ms / 1000.0);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc >= 2 ? std::max(1, _wtoi(argv[1])) : 5;
    const std::uint64_t size = (argc >= 3 ? std::max(2, _wtoi(argv[2])) : 200) * kMb;
    if (!file_exists(launcher_exe()) || !file_exists(built_dll()))
        return cannot_measure("ZELKOR_TEST_LAUNCHER and ZELKOR_TEST_STANDIN must name the "
                              "built launcher and stand-in DLL");
    UncShare share("bench", "media");
    if (!share.ready()) return cannot_measure(share.problem());
    if (!write_big_file(share.drive_path(L"big.bin"), size))
        return cannot_measure("cannot write the test file on the share");
    const std::wstring path = share.unc_path(L"big.bin");
    const std::string uri = share.url("big.bin");
    // Closed: it ends one byte before the last, so its body is a copy.
    const std::uint64_t range_start = size - kMb - 1;
    const std::string range =
        "bytes=" + std::to_string(range_start) + "-" + std::to_string(size - 2);

    if (!install_and_register("file-serving-bench"))
        return cannot_measure("cannot install and register the WebView2 stand-in");
    PipeServer wire(unique_pipe_name("file-serving-bench"));
    ControlServer control("file-serving-bench");
    Process launcher(launcher_command({L"https://host/", widen(wire.name()), L"Bench"}),
                     with_env({control.env()}, {"ZELKOR_PIPE_TOKEN", "ZELKOR_NO_MAIN_WINDOW",
                                                "ZELKOR_LAUNCHER_DEBUG"}));
    if (!launcher.started() || !wire.accept(20s) || !control.accept(20s))
        return cannot_measure("the launcher did not connect to the wire and the stand-in\n" +
                              launcher.stderr_text());
    if (!await_start_up(wire, control))
        return cannot_measure("no theme report from the launcher\n" + launcher.stderr_text());

    // One read of each first, so every measured read finds the file cached.
    if (read_file_ms(path, 0, size) < 0 || served_ms(control, uri, "", "200", size) < 0) {
        wire.write_line("QUIT");
        launcher.wait(10s);
        return cannot_measure("the launcher did not serve the whole file\n" +
                              launcher.stderr_text());
    }
    std::vector<double> whole, whole_base, part, part_base, pings;
    for (int run = 0; run < runs; ++run) {
        const double w = served_ms(control, uri, "", "200", size);
        const double wb = read_file_ms(path, 0, size);
        const double p = served_ms(control, uri, range, "206", kMb);
        const double pb = read_file_ms(path, range_start, kMb);
        const double ping = ping_ms(control, run);
        if (w < 0 || wb < 0 || p < 0 || pb < 0 || ping < 0) {
            wire.write_line("QUIT");
            launcher.wait(10s);
            return cannot_measure("a request or a read failed in run " + std::to_string(run + 1) +
                                  "\n" + launcher.stderr_text());
        }
        whole.push_back(w);
        whole_base.push_back(wb);
        part.push_back(p);
        part_base.push_back(pb);
        pings.push_back(ping);
    }
    wire.write_line("QUIT");
    launcher.wait(10s);

    const double whole_rate = mb_per_s(size, median(whole));
    const double whole_base_rate = mb_per_s(size, median(whole_base));
    const double part_rate = mb_per_s(kMb, median(part));
    const double part_base_rate = mb_per_s(kMb, median(part_base));
    std::printf("whole file (%llu MB, median of %d): served %.0f MB/s; ReadFile %.0f MB/s; "
                "ratio %.2f\n",
                static_cast<unsigned long long>(size / kMb), runs, whole_rate, whole_base_rate,
                whole_rate / whole_base_rate);
    std::printf("closed 1 MB range at the end: served %.0f MB/s; ReadFile %.0f MB/s; "
                "ratio %.2f\n",
                part_rate, part_base_rate, part_rate / part_base_rate);
    std::printf("injection round trip without work: %.3f ms (whole file %.1f ms, range %.3f ms)\n",
                median(pings), median(whole), median(part));
    return 0;
}
