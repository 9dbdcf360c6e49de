// The real launcher in normal mode, started by a test that plays the app
// runtime: the test serves the wire pipe, starts the launcher against it with the
// page, title, size and environment it chooses, and reads what comes back, either
// line by line (wire.read_line) or kept by a thread of its own (lines).
//
//     LaunchedApp a("clipboard");
//     a.start({.title = L"Clipboard test", .main_window = false});
//     a.wait_started_light();
//     a.send("OSA r1");
//     EXPECT_EQ(a.wire.read_line(), "GOT r1 " + kUnsupportedReply);
//     a.quit();
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "peer.h"
#include "wire_log.h"

namespace peer {

using namespace std::chrono_literals;

// How long the launcher waits for the app to show a deferred main window
// before it shows the window itself.
inline constexpr Duration kDeferredShowFallback = 3s;

// What the launcher answers at once to a request it has no service for.
inline const std::string kUnsupportedReply = "{\"ok\":false,\"error\":\"unsupported on windows\"}";

// How the launcher is started. ZELKOR_PIPE_TOKEN and ZELKOR_NO_MAIN_WINDOW are
// removed from what it inherits unless set here, so that the runner's own
// environment never decides a test.
struct AppOptions {
    std::wstring page = L"https://example.test/";
    std::wstring title = L"Test";
    std::wstring size{};                      // "WxH"; left out when empty
    std::map<std::string, std::string> env{}; // set for the launcher
    std::vector<std::string> unset{};         // removed for the launcher
    bool main_window = true;                  // false sets ZELKOR_NO_MAIN_WINDOW=1
};

class LaunchedApp {
  public:
    // `label` names the test's pipes (and scratch folders of derived harnesses).
    explicit LaunchedApp(const std::string& label) : wire(unique_pipe_name(label)), label_(label) {}
    // A launcher still running is asked to QUIT, and killed if it does not end.
    ~LaunchedApp() { shut_down(); }
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

    PipeServer wire;
    WireLog lines{wire}; // empty until collect_wire()
    std::unique_ptr<Process> launcher;

    // Starts the launcher and goes on at once.
    void launch(const AppOptions& options) {
        ASSERT_TRUE(wire.valid());
        LaunchOptions how;
        how.set_env = options.env;
        how.unset_env = options.unset;
        how.unset_env.push_back("ZELKOR_PIPE_TOKEN");
        how.unset_env.push_back("ZELKOR_NO_MAIN_WINDOW");
        if (!options.main_window) how.set_env["ZELKOR_NO_MAIN_WINDOW"] = "1";
        std::vector<std::wstring> args{options.page, widen(wire.name()), options.title};
        if (!options.size.empty()) args.push_back(options.size);
        launcher = std::make_unique<Process>(launcher_command(args), how);
        ASSERT_TRUE(launcher->started());
    }
    // Starts the launcher and waits until it has connected to the wire.
    void start(const AppOptions& options) {
        ASSERT_NO_FATAL_FAILURE(launch(options));
        ASSERT_TRUE(wire.accept()) << "the launcher never connected";
    }

    // From here on a thread of its own keeps every wire line in `lines`; read
    // them there, no longer with wire.read_line.
    void collect_wire() {
        lines.start();
        collecting_ = true;
    }
    // Start-up is over once the theme report arrives: the launcher starts reading
    // the wire after it. The report ("SYS theme light" or "... dark"), or the line
    // that came first instead; nothing at the deadline.
    std::optional<std::string> wait_started() {
        if (!collecting_) return wire.read_line();
        std::vector<std::string> reports;
        wait_until([&] { return !(reports = lines.starting_with("SYS theme ")).empty(); });
        if (reports.empty()) return std::nullopt;
        return reports.front();
    }

    // The same, where the report must be of the light theme: the prefix's own
    // unless a test sets the app theme.
    void wait_started_light() {
        ASSERT_EQ(wait_started(), "SYS theme light") << launcher->stderr_text();
    }

    void send(const std::string& line) { ASSERT_TRUE(wire.write_line(line)) << line; }
    // QUIT ends the launcher with exit code 0.
    void quit() {
        if (!launcher) return;
        ASSERT_NO_FATAL_FAILURE(send("QUIT"));
        EXPECT_EQ(launcher->wait(), 0u) << launcher->stderr_text();
    }

    // The secondary window with this caption, once it exists.
    HWND wait_secondary(const std::wstring& caption) const {
        return launcher->wait_window(L"ZelkorSecondary", caption.c_str());
    }
    // Opens the secondary window "sync", which barrier() needs.
    void open_sync_window() {
        ASSERT_NO_FATAL_FAILURE(send("WINOPEN sync"));
        ASSERT_NE(wait_secondary(L"sync"), nullptr);
    }
    // Everything sent before has been handled on the UI thread once the sync
    // window's caption changes.
    void barrier() {
        const std::wstring mark = L"sync" + std::to_wstring(++barriers_);
        ASSERT_NO_FATAL_FAILURE(send("TITLE@sync " + narrow(mark)));
        ASSERT_TRUE(wait_secondary(mark)) << "the launcher stopped handling commands";
    }
    // The reader thread reads lines in order and answers OSA itself, so once the
    // reply for `mark` is back everything sent before has been read and handed on.
    // Needs collect_wire().
    void reader_barrier(const std::string& mark) {
        ASSERT_NO_FATAL_FAILURE(send("OSA " + mark));
        ASSERT_TRUE(lines.wait_for("GOT " + mark + " " + kUnsupportedReply)) << lines.text();
    }

  protected:
    const std::string& label() const { return label_; }
    void shut_down() {
        if (launcher && !launcher->wait(0ms) && wire.write_line("QUIT")) launcher->wait();
    }

  private:
    std::string label_;
    int barriers_ = 0;
    bool collecting_ = false;
};

} // namespace peer
