// Page-bridge benchmark under Wine, next to a raw named-pipe baseline measured
// in the same run (Wine's pipe calls cost far more than Windows', so only the
// ratios mean something):
//   - one page call round trip: page message injected into the stand-in ->
//     CALL at the runtime -> RET -> the reply script seen by the stand-in,
//     against one line echoed through a raw pipe between two processes;
//   - calls per second with 64 calls in flight, against raw echoed lines per
//     second with 64 in flight.
//   bridge_bench.exe [calls]      (ZELKOR_TEST_LAUNCHER, ZELKOR_TEST_STANDIN as for the tests;
//                                  at least 10 calls, 200 by default)
//   bridge_bench.exe --echo PIPE  internal: the baseline's client process
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"
#include "peer.h"
#include "scripted_calls.h"
#include "standin.h"

namespace {

using namespace bench;
using namespace peer;
using namespace peer::standin;

constexpr int kInFlight = 64;

// Both figures, or why they could not be measured.
struct Figures {
    double round_trip_ms = 0;
    double per_second = 0;
    std::string failure;
};

Figures failed(std::string why) {
    Figures f;
    f.failure = std::move(why);
    return f;
}

Figures raw_baseline(int calls) {
    PipeServer pipe(unique_pipe_name("bridge-bench-raw"));
    Process client(quoted(self_path()) + L" --echo " + quoted(widen(pipe.name())));
    if (!client.started() || !pipe.accept(20s))
        return failed("the raw echo client never connected");
    Figures f;
    std::vector<double> trips;
    for (int i = 0; i < calls; ++i) {
        const double start = now_ms();
        pipe.write_line("CALL 0123456789abcdef0123456789abcdef [\"x\",\"https://host\"]");
        if (!pipe.read_line(10s)) return failed("the raw echo client stopped answering");
        trips.push_back(now_ms() - start);
    }
    f.round_trip_ms = median(trips);
    const int total = calls * 4;
    const double start = now_ms();
    int sent = 0, back = 0;
    for (; sent < kInFlight; ++sent)
        pipe.write_line("line " + std::to_string(sent));
    while (back < total) {
        if (!pipe.read_line(10s)) return failed("the raw echo client stopped answering");
        ++back;
        if (sent < total) pipe.write_line("line " + std::to_string(sent++));
    }
    f.per_second = 1000.0 * total / (now_ms() - start);
    pipe.disconnect();
    client.wait(10s);
    return f;
}

Figures launcher_figures(int calls) {
    if (!install_and_register("bridge-bench"))
        return failed("cannot install and register the WebView2 stand-in");
    PipeServer wire(unique_pipe_name("bridge-bench"));
    ControlServer control("bridge-bench");
    Process launcher(launcher_command({L"https://host/", widen(wire.name()), L"Bench"}),
                     with_env({control.env()}, {"ZELKOR_PIPE_TOKEN", "ZELKOR_NO_MAIN_WINDOW",
                                                "ZELKOR_LAUNCHER_DEBUG"}));
    if (!launcher.started() || !wire.accept(20s) || !control.accept(20s))
        return failed("the launcher did not connect to the wire and the stand-in\n" +
                      launcher.stderr_text());
    if (!await_start_up(wire, control))
        return failed("no theme report from the launcher\n" + launcher.stderr_text());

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
    const bool every_trip = trips.size() == static_cast<std::size_t>(calls);

    const int total = calls * 4;
    int back = 0;
    double elapsed = 0;
    if (every_trip) {
        const double start = now_ms();
        int sent = 0;
        for (; sent < kInFlight; ++sent)
            control.inject({"w1", "message", "https://host/", page_call(++n)});
        while (back < total && await_reply(control)) {
            ++back;
            if (sent < total) {
                control.inject({"w1", "message", "https://host/", page_call(++n)});
                ++sent;
            }
        }
        elapsed = now_ms() - start;
    }

    stop = true;
    runtime.join();
    wire.write_line("QUIT");
    launcher.wait(10s);
    if (!every_trip || back != total)
        return failed("a page call got no reply within 10 s\n" + launcher.stderr_text());
    Figures f;
    f.round_trip_ms = median(trips);
    f.per_second = 1000.0 * total / elapsed;
    return f;
}

int cannot_measure(const std::string& why) {
    return bench::cannot_measure("bridge_bench", why);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wstring(argv[1]) == L"--echo") return echo_client(argv[2]);
    const int calls = argc >= 2 ? std::max(10, _wtoi(argv[1])) : 200;
    if (!file_exists(launcher_exe()) || !file_exists(built_dll()))
        return cannot_measure("ZELKOR_TEST_LAUNCHER and ZELKOR_TEST_STANDIN must name the "
                              "built launcher and stand-in DLL");
    const Figures raw = raw_baseline(calls);
    if (!raw.failure.empty()) return cannot_measure(raw.failure);
    const Figures bridge = launcher_figures(calls);
    if (!bridge.failure.empty()) return cannot_measure(bridge.failure);
    std::printf("page call round trip (median of %d): %.3f ms; raw pipe round trip %.3f ms; "
                "ratio %.2f\n",
                calls, bridge.round_trip_ms, raw.round_trip_ms,
                bridge.round_trip_ms / raw.round_trip_ms);
    std::printf("page calls per second, %d in flight: %.0f; raw lines per second %.0f; "
                "ratio %.3f\n",
                kInFlight, bridge.per_second, raw.per_second, bridge.per_second / raw.per_second);
    return 0;
}
