// Page-bridge benchmark under Wine, next to a raw named-pipe baseline measured
// in the same run (Wine's pipe calls cost far more than Windows', so only the
// ratios mean something):
//   - one page call round trip: page message injected into the stand-in ->
//     CALL at the runtime -> RET -> the reply script seen by the stand-in,
//     against one line echoed through a raw pipe between two processes;
//   - calls per second with 64 calls in flight, against raw echoed lines per
//     second with 64 in flight.
//   bridge_bench.exe [calls]      (ZELKOR_TEST_LAUNCHER, ZELKOR_TEST_STANDIN as for the tests)
//   bridge_bench.exe --echo PIPE  internal: the baseline's client process
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peer.h"
#include "standin.h"

namespace {

using namespace peer;
using namespace peer::standin;

constexpr int kInFlight = 64;

double now_ms() {
    static const LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int echo_client(const std::wstring& name) {
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 200 && h == INVALID_HANDLE_VALUE; ++i) {
        h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE) Sleep(20);
    }
    if (h == INVALID_HANDLE_VALUE) return 1;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) {
        DWORD written = 0;
        if (!WriteFile(h, buf, n, &written, nullptr)) break;
    }
    CloseHandle(h);
    return 0;
}

std::wstring self_path() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

struct figures {
    double round_trip_ms = 0;
    double per_second = 0;
};

figures raw_baseline(int calls) {
    pipe_server pipe(unique_pipe_name("bridge-bench-raw"));
    process client(quoted(self_path()) + L" --echo " + quoted(widen(pipe.name())));
    figures f;
    if (!client.started() || !pipe.accept(20s)) return f;
    std::vector<double> trips;
    for (int i = 0; i < calls; ++i) {
        const double start = now_ms();
        pipe.write_line("CALL 0123456789abcdef0123456789abcdef [\"x\",\"https://host\"]");
        if (!pipe.read_line(10s)) return f;
        trips.push_back(now_ms() - start);
    }
    f.round_trip_ms = median(trips);
    const int total = calls * 4;
    const double start = now_ms();
    int sent = 0, back = 0;
    for (; sent < kInFlight; ++sent)
        pipe.write_line("line " + std::to_string(sent));
    while (back < total) {
        if (!pipe.read_line(10s)) return f;
        ++back;
        if (sent < total) pipe.write_line("line " + std::to_string(sent++));
    }
    f.per_second = 1000.0 * total / (now_ms() - start);
    pipe.disconnect();
    client.wait(10s);
    return f;
}

std::string call_id(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%032x", n);
    return buf;
}

std::string page_call(int n) {
    return "{\"id\":\"" + call_id(n) + "\",\"method\":\"__invoke\",\"params\":[\"x\"]}";
}

// Waits for the reply script of any call; nothing at the deadline.
bool await_reply(control_server& control) {
    for (;;) {
        auto line = control.next(10s);
        if (!line) return false;
        if (line->size() > 2 && (*line)[1] == "ExecuteScript" && (*line)[2] &&
            (*line)[2]->starts_with("window.__webview__.onReply("))
            return true;
    }
}

figures launcher_figures(int calls) {
    figures f;
    if (!install_and_register("bridge-bench")) return f;
    pipe_server wire(unique_pipe_name("bridge-bench"));
    control_server control("bridge-bench");
    process launcher(launcher_command({L"https://host/", widen(wire.name()), L"Bench"}),
                     with_env({control.env()}, {"ZELKOR_PIPE_TOKEN", "ZELKOR_NO_MAIN_WINDOW",
                                                "ZELKOR_LAUNCHER_DEBUG"}));
    if (!launcher.started() || !wire.accept(20s) || !control.accept(20s)) return f;
    if (!wire.read_line(20s)) return f; // the theme report: start-up is over

    // The runtime's side: every CALL is answered at once.
    std::atomic<bool> stop{false};
    std::thread runtime([&] {
        while (!stop) {
            auto line = wire.read_line(500ms);
            if (!line || !line->starts_with("CALL ")) continue;
            wire.write_line("RET " + line->substr(5, 32) + " 0 {}");
        }
    });

    std::vector<double> trips;
    int n = 0;
    for (int i = 0; i < calls; ++i) {
        const double start = now_ms();
        control.inject({"w1", "message", "https://host/", page_call(++n)});
        if (!await_reply(control)) break;
        trips.push_back(now_ms() - start);
    }
    f.round_trip_ms = median(trips);

    const int total = calls * 4;
    const double start = now_ms();
    int sent = 0, back = 0;
    for (; sent < kInFlight; ++sent)
        control.inject({"w1", "message", "https://host/", page_call(++n)});
    while (back < total && await_reply(control)) {
        ++back;
        if (sent < total) {
            control.inject({"w1", "message", "https://host/", page_call(++n)});
            ++sent;
        }
    }
    if (back == total) f.per_second = 1000.0 * total / (now_ms() - start);

    stop = true;
    runtime.join();
    wire.write_line("QUIT");
    launcher.wait(10s);
    return f;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wstring(argv[1]) == L"--echo") return echo_client(argv[2]);
    const int calls = argc >= 2 ? std::max(10, _wtoi(argv[1])) : 200;
    const figures raw = raw_baseline(calls);
    const figures bridge = launcher_figures(calls);
    std::printf("page call round trip (median of %d): %.3f ms; raw pipe round trip %.3f ms; "
                "ratio %.2f\n",
                calls, bridge.round_trip_ms, raw.round_trip_ms,
                raw.round_trip_ms > 0 ? bridge.round_trip_ms / raw.round_trip_ms : 0.0);
    std::printf("page calls per second, %d in flight: %.0f; raw lines per second %.0f; "
                "ratio %.3f\n",
                kInFlight, bridge.per_second, raw.per_second,
                raw.per_second > 0 ? bridge.per_second / raw.per_second : 0.0);
    return 0;
}
