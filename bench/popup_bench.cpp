// Popup benchmark under Wine, next to a raw named-pipe baseline measured in the
// same run (Wine's pipe calls cost far more than Windows', so only the ratios
// mean something). Under the policy "window", with the runtime answering every
// POPUPQ at once:
//   - popup start: a page's new-window request injected into the stand-in ->
//     the popup's new browser starts the requested page (its first
//     NavigationStarting);
//   - popup decision: the same request -> POPUPQ -> POPUPR -> POPUP on the wire;
// each against one line echoed through a raw pipe between two processes.
//   popup_bench.exe [popups]      (ZELKOR_TEST_LAUNCHER, ZELKOR_TEST_STANDIN as for the tests;
//                                  at least 5 popups, 50 by default)
//   popup_bench.exe --echo PIPE   internal: the baseline's client process
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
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

struct Figures {
    double start_ms = 0;    // request -> the popup's first navigation
    double decision_ms = 0; // request -> POPUP
    std::string failure;
};

Figures failed(std::string why) {
    Figures f;
    f.failure = std::move(why);
    return f;
}

double raw_round_trip(int trips, std::string& failure) {
    PipeServer pipe(unique_pipe_name("popup-bench-raw"));
    Process client(quoted(self_path()) + L" --echo " + quoted(widen(pipe.name())));
    if (!client.started() || !pipe.accept(20s)) {
        failure = "the raw echo client never connected";
        return 0;
    }
    std::vector<double> times;
    for (int i = 0; i < trips; ++i) {
        const double start = now_ms();
        pipe.write_line("POPUPQ p1 popup1\tmain\thttps://bench.test/\twindow");
        if (!pipe.read_line(10s)) {
            failure = "the raw echo client stopped answering";
            return 0;
        }
        times.push_back(now_ms() - start);
    }
    pipe.disconnect();
    client.wait(10s);
    return median(times);
}

// The runtime's side, on a thread of its own: answers every question at once
// and notes the reports the measuring thread waits for.
class Runtime {
  public:
    explicit Runtime(PipeServer& wire) : wire_(wire), thread_([this] { run(); }) {}
    ~Runtime() {
        stop_ = true;
        thread_.join();
    }
    // Waits until `n` POPUP reports (or WINCLOSED lines) arrived in all.
    bool wait_reports(int n) {
        return wait([&] { return reports_ >= n; });
    }
    bool wait_closed(int n) {
        return wait([&] { return closed_ >= n; });
    }

  private:
    template <class Done> bool wait(Done done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, done);
    }
    void run() {
        while (!stop_) {
            auto line = wire_.read_line(200ms);
            if (!line) continue;
            if (line->starts_with("POPUPQ ")) {
                const std::string id = line->substr(7, line->find(' ', 7) - 7);
                wire_.write_line("POPUPR " + id + " window");
            } else if (line->starts_with("NAVQ ")) {
                wire_.write_line("NAVR " + line->substr(5, line->find(' ', 5) - 5) + " deny");
            }
            std::lock_guard lock(mutex_);
            reports_ += line->starts_with("POPUP {");
            closed_ += line->starts_with("WINCLOSED popup");
            changed_.notify_all();
        }
    }

    PipeServer& wire_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int reports_ = 0;
    int closed_ = 0;
    std::thread thread_;
};

Figures launcher_figures(int popups) {
    if (!install_and_register("popup-bench"))
        return failed("cannot install and register the WebView2 stand-in");
    PipeServer wire(unique_pipe_name("popup-bench"));
    ControlServer control("popup-bench");
    Process launcher(
        launcher_command({L"https://host/", widen(wire.name()), L"Bench"}),
        with_env({control.env(), {"ZELKOR_POPUPS", "window"}},
                 {"ZELKOR_PIPE_TOKEN", "ZELKOR_NO_MAIN_WINDOW", "ZELKOR_LAUNCHER_DEBUG"}));
    if (!launcher.started() || !wire.accept(20s) || !control.accept(20s))
        return failed("the launcher did not connect to the wire and the stand-in\n" +
                      launcher.stderr_text());
    if (!await_start_up(wire, control))
        return failed("no theme report from the launcher\n" + launcher.stderr_text());

    std::vector<double> starts, decisions;
    {
        Runtime runtime(wire);
        for (int i = 1; i <= popups; ++i) {
            const double start = now_ms();
            control.inject({"w1", "new-window", "https://bench.test/" + std::to_string(i), "1"});
            bool navigated = false;
            while (auto report = control.next(10s)) {
                const auto& f = *report;
                if (f.size() > 2 && f[0] && *f[0] != "w1" && f[1] == "raised" &&
                    f[2] == "NavigationStarting") {
                    navigated = true;
                    break;
                }
            }
            if (!navigated) break;
            starts.push_back(now_ms() - start);
            if (!runtime.wait_reports(i)) break;
            decisions.push_back(now_ms() - start);
            wire.write_line("WINCLOSE popup" + std::to_string(i));
            if (!runtime.wait_closed(i)) break;
        }
    }
    wire.write_line("QUIT");
    launcher.wait(10s);
    if (starts.size() != static_cast<std::size_t>(popups) || decisions.size() != starts.size())
        return failed("a popup did not start, get its decision or close within 10 s\n" +
                      launcher.stderr_text());
    Figures f;
    f.start_ms = median(starts);
    f.decision_ms = median(decisions);
    return f;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wstring(argv[1]) == L"--echo") return echo_client(argv[2]);
    const int popups = argc >= 2 ? std::max(5, _wtoi(argv[1])) : 50;
    if (!file_exists(launcher_exe()) || !file_exists(built_dll()))
        return cannot_measure("popup_bench", "ZELKOR_TEST_LAUNCHER and ZELKOR_TEST_STANDIN must "
                                             "name the built launcher and stand-in DLL");
    std::string failure;
    const double raw = raw_round_trip(popups * 4, failure);
    if (!failure.empty()) return cannot_measure("popup_bench", failure);
    const Figures popup = launcher_figures(popups);
    if (!popup.failure.empty()) return cannot_measure("popup_bench", popup.failure);
    std::printf("popup start, request to its first navigation (median of %d): %.3f ms; raw pipe "
                "round trip %.3f ms; ratio %.2f\n",
                popups, popup.start_ms, raw, popup.start_ms / raw);
    std::printf("popup decision, request to POPUP with POPUPQ answered at once (median of %d): "
                "%.3f ms; raw pipe round trip %.3f ms; ratio %.2f\n",
                popups, popup.decision_ms, raw, popup.decision_ms / raw);
    return 0;
}
