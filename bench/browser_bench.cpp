// Page-call round trip in browser mode, next to the same round trip in scripted
// mode and a raw named-pipe round trip, all measured in this run (under Wine only
// the ratios mean something):
//   - browser mode: a real page in the browser host's Chromium loops zelk.app.info()
//     calls and times each one with performance.now(): page JS -> stand-in ->
//     launcher -> CALL at the runtime -> RET -> launcher -> page JS. Measured in the
//     main window (engine binding) and in a secondary window (bootstrap path);
//   - scripted mode: a page message injected into the stand-in -> CALL -> RET ->
//     the reply script seen by the stand-in;
//   - raw: one line echoed through a named pipe between two processes.
// Each figure is the median and the 99th percentile over the same number of calls.
//   browser_bench.exe [calls]      (ZELKOR_TEST_LAUNCHER, ZELKOR_TEST_STANDIN and
//                                   ZELKOR_TEST_BROWSER_HOST as for the tests)
//   browser_bench.exe --echo PIPE  internal: the raw baseline's client process
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"
#include "peer.h"
#include "report_log.h"
#include "scripted_calls.h"
#include "standin.h"

namespace {

using namespace bench;
using namespace peer;
using namespace peer::standin;

constexpr int kWarmUp = 20;
constexpr char kPage[] = "https://app.test/index.html";

struct Figure {
    double median = 0;
    double p99 = 0;
    std::size_t count = 0;
};

Figure summarize(std::vector<double> values) {
    Figure f;
    f.count = values.size();
    if (values.empty()) return f;
    std::sort(values.begin(), values.end());
    f.median = values[values.size() / 2];
    f.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    return f;
}

Figure raw_round_trip(int calls) {
    PipeServer pipe(unique_pipe_name("browser-bench-raw"));
    Process client(quoted(self_path()) + L" --echo " + quoted(widen(pipe.name())));
    if (!client.started() || !pipe.accept(20s)) return {};
    std::vector<double> trips;
    for (int i = 0; i < kWarmUp + calls; ++i) {
        const double start = now_ms();
        pipe.write_line("CALL 0123456789abcdef0123456789abcdef [\"x\",\"https://app.test\"]");
        if (!pipe.read_line(10s)) break;
        if (i >= kWarmUp) trips.push_back(now_ms() - start);
    }
    pipe.disconnect();
    client.wait(10s);
    return summarize(std::move(trips));
}

// The call id of a CALL line: everything up to the next space.
std::string call_id_of(const std::string& line) {
    const auto end = line.find(' ', 5);
    return end == std::string::npos ? std::string() : line.substr(5, end - 5);
}

// The app runtime's side: answers every CALL at once; notes the page's end marker.
class InstantRuntime {
  public:
    explicit InstantRuntime(PipeServer& wire)
        : wire_(wire), thread_([this] {
              while (!stop_) {
                  auto line = wire_.read_line(500ms);
                  if (!line || !line->starts_with("CALL ")) continue;
                  if (line->find(R"(\"method\":\"bench.done\")") != std::string::npos) ++done_;
                  send("RET " + call_id_of(*line) + " 0 {}");
              }
          }) {}
    ~InstantRuntime() {
        stop_ = true;
        thread_.join();
    }
    // Writes from the test's thread go through here too, so lines never interleave.
    bool send(const std::string& line) {
        std::lock_guard guard(write_lock_);
        return wire_.write_line(line);
    }
    bool wait_done(int count, Duration limit) {
        return wait_until([&] { return done_ >= count; }, limit);
    }

  private:
    PipeServer& wire_;
    std::mutex write_lock_;
    std::atomic<bool> stop_{false};
    std::atomic<int> done_{0};
    std::thread thread_;
};

Figure scripted_round_trip(int calls) {
    if (!install_and_register("browser-bench-scripted")) return {};
    PipeServer wire(unique_pipe_name("browser-bench-scripted"));
    ControlServer control("browser-bench-scripted");
    Process launcher(
        launcher_command({L"https://app.test/", widen(wire.name()), L"Bench"}),
        with_env({control.env()}, {"ZELKOR_PIPE_TOKEN", "ZELKOR_NO_MAIN_WINDOW",
                                   "ZELKOR_LAUNCHER_DEBUG", "ZELKOR_STANDIN_BROWSER"}));
    if (!launcher.started() || !wire.accept(20s) || !control.accept(20s)) return {};
    if (!await_start_up(wire, control)) return {};
    std::vector<double> trips;
    {
        InstantRuntime runtime(wire);
        for (int i = 0; i < kWarmUp + calls; ++i) {
            const double start = now_ms();
            control.inject({"w1", "message", "https://app.test/", page_call(i + 1)});
            if (!await_reply(control)) break;
            if (i >= kWarmUp) trips.push_back(now_ms() - start);
        }
    }
    wire.write_line("QUIT");
    launcher.wait(10s);
    return summarize(std::move(trips));
}

// A JSON array of numbers (as the probe reports it) read into doubles.
std::vector<double> read_numbers(const std::string& json) {
    std::vector<double> out;
    if (json.size() < 2 || json.front() != '[') return out;
    const char* p = json.c_str() + 1;
    while (*p && *p != ']') {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) return {};
        out.push_back(v);
        p = end;
        if (*p == ',') ++p;
    }
    return out;
}

// The page's loop: warm-up calls, then `calls` timed ones, then the end marker.
std::string loop_script(int calls) {
    return "(async () => { const t = []; for (let i = 0; i < " + std::to_string(kWarmUp + calls) +
           "; i++) { const s = performance.now(); await zelk.app.info(); if (i >= " +
           std::to_string(kWarmUp) +
           ") t.push(performance.now() - s); } window.__benchTimes = t; "
           "window.__invoke(JSON.stringify({method: 'bench.done'})); })()";
}

struct BrowserFigures {
    Figure main_window;
    Figure secondary_window;
    std::string failure;
};

class BrowserSession {
  public:
    explicit BrowserSession(const std::string& port) {
        if (!install_and_register("browser-bench")) return;
        launcher_ = std::make_unique<Process>(
            launcher_command({widen(kPage), widen(wire_.name()), L"Bench"}),
            with_env({control_.env(), {"ZELKOR_STANDIN_BROWSER", port}},
                     {"ZELKOR_PIPE_TOKEN", "ZELKOR_NO_MAIN_WINDOW", "ZELKOR_LAUNCHER_DEBUG"}));
        if (!launcher_->started() || !wire_.accept(20s) || !control_.accept(20s)) return;
        log_.start();
        if (!wire_.read_line(20s)) return;
        runtime_ = std::make_unique<InstantRuntime>(wire_);
        ready_ = true;
    }
    ~BrowserSession() {
        runtime_.reset();
        if (launcher_ && wire_.write_line("QUIT")) launcher_->wait(10s);
        log_.stop();
    }
    bool ready() const { return ready_; }
    std::string log_text() { return log_.text(); }

    std::optional<std::string> probe(const std::string& view, const std::string& script) {
        return log_.probe(view, script, 10s);
    }
    bool wait_shim(const std::string& view) {
        return wait_until(
            [&] {
                return probe(view, "document.readyState === 'complete' && "
                                   "typeof window.zelk === 'object'") == "true";
            },
            30s);
    }
    // The webview id of the next controller created from here on.
    std::optional<std::string> open_window(const std::string& id) {
        const std::size_t mark = log_.size();
        if (!runtime_->send("WINOPEN " + id + "\t" + kPage + "\t" + id + "\t400x300"))
            return std::nullopt;
        const auto created = log_.wait_for({"env", "CreateCoreWebView2Controller"}, 20s, mark);
        if (!created || created->size() < 3 || !(*created)[2]) return std::nullopt;
        return *(*created)[2];
    }

    // Runs the page loop in `window` (EVAL@ target) and reads back its timings.
    Figure measure(const std::string& window, const std::string& view, int calls) {
        ++runs_;
        const std::string eval = window == "main" ? "EVAL " : "EVAL@" + window + " ";
        if (!runtime_->send(eval + loop_script(calls))) return {};
        if (!runtime_->wait_done(runs_, 300s)) return {};
        const auto times = probe(view, "window.__benchTimes");
        return times ? summarize(read_numbers(*times)) : Figure{};
    }

  private:
    PipeServer wire_{unique_pipe_name("browser-bench")};
    ControlServer control_{"browser-bench"};
    ReportLog log_{control_};
    std::unique_ptr<Process> launcher_;
    std::unique_ptr<InstantRuntime> runtime_;
    int runs_ = 0;
    bool ready_ = false;
};

BrowserFigures browser_round_trips(const std::string& port, int calls) {
    BrowserFigures out;
    BrowserSession session(port);
    if (!session.ready() || !session.wait_shim("w1")) {
        out.failure = "the main window's page never got ready\n" + session.log_text();
        return out;
    }
    out.main_window = session.measure("main", "w1", calls);
    const auto view = session.open_window("bench");
    if (!view || !session.wait_shim(*view)) {
        out.failure = "the secondary window's page never got ready";
        return out;
    }
    out.secondary_window = session.measure("bench", *view, calls);
    return out;
}

double ratio(double a, double b) {
    return a / b;
}

int cannot_measure(const std::string& why) {
    return bench::cannot_measure("browser_bench", why);
}

void print_figure(const char* name, const Figure& f, const Figure* raw = nullptr,
                  const Figure* scripted = nullptr) {
    std::printf("%-42s median %8.3f ms  p99 %8.3f ms  (%zu calls)", name, f.median, f.p99, f.count);
    if (raw)
        std::printf("  vs raw: median x%.2f p99 x%.2f", ratio(f.median, raw->median),
                    ratio(f.p99, raw->p99));
    if (scripted)
        std::printf("  vs scripted: median x%.2f p99 x%.2f", ratio(f.median, scripted->median),
                    ratio(f.p99, scripted->p99));
    std::printf("\n");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wstring(argv[1]) == L"--echo") return echo_client(argv[2]);
    const int calls = argc >= 2 ? std::max(10, _wtoi(argv[1])) : 300;
    const auto port = browser_host_port();
    if (!port)
        return cannot_measure("no browser host (set ZELKOR_TEST_BROWSER_HOST to the state "
                              "folder of browser_host/start.sh)");
    if (!file_exists(launcher_exe()) || !file_exists(built_dll()))
        return cannot_measure("ZELKOR_TEST_LAUNCHER and ZELKOR_TEST_STANDIN must name the "
                              "built launcher and stand-in DLL");
    const auto complete = [&](const Figure& f) {
        return f.count == static_cast<std::size_t>(calls);
    };
    const Figure raw = raw_round_trip(calls);
    if (!complete(raw)) return cannot_measure("the raw echo client stopped answering");
    const Figure scripted = scripted_round_trip(calls);
    if (!complete(scripted))
        return cannot_measure("the scripted-mode launcher did not start, or a page call "
                              "got no reply within 10 s");
    const BrowserFigures browser = browser_round_trips(*port, calls);
    if (!browser.failure.empty()) return cannot_measure(browser.failure);
    if (!complete(browser.main_window) || !complete(browser.secondary_window))
        return cannot_measure("a browser-mode page loop did not report all its timings");
    print_figure("raw pipe round trip", raw);
    print_figure("scripted-mode page call round trip", scripted, &raw);
    print_figure("browser-mode page call, main window", browser.main_window, &raw, &scripted);
    print_figure("browser-mode page call, secondary window", browser.secondary_window, &raw,
                 &scripted);
    std::fflush(stdout);
    return 0;
}
