// The launcher without a main window, on a pipe the benchmark serves: started
// and past its start-up (the theme report, after which it reads commands).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "peer.h"

namespace bench {

using namespace std::chrono_literals;

struct HeadlessLauncher {
    peer::PipeServer wire;
    std::unique_ptr<peer::Process> launcher;

    explicit HeadlessLauncher(const std::string& label) : wire(peer::unique_pipe_name(label)) {}
    ~HeadlessLauncher() { quit(); }
    HeadlessLauncher(const HeadlessLauncher&) = delete;
    HeadlessLauncher& operator=(const HeadlessLauncher&) = delete;

    // Why it did not get through start-up; nothing once it did.
    std::optional<std::string> start() {
        launcher = std::make_unique<peer::Process>(
            peer::launcher_command({L"https://host/", peer::widen(wire.name()), L"Bench"}),
            peer::with_env({{"ZELKOR_NO_MAIN_WINDOW", "1"}},
                           {"ZELKOR_PIPE_TOKEN", "ZELKOR_LAUNCHER_DEBUG"}));
        if (!launcher->started() || !wire.accept(20s))
            return "the launcher did not connect\n" + launcher->stderr_text();
        for (;;) {
            const auto line = wire.read_line(20s);
            if (!line) return "no theme report\n" + launcher->stderr_text();
            if (line->starts_with("SYS theme ")) return std::nullopt;
        }
    }
    std::string stderr_text() const { return launcher ? launcher->stderr_text() : std::string(); }
    void quit() {
        if (!launcher || launcher->wait(0ms)) return;
        wire.write_line("QUIT");
        launcher->wait(10s);
    }
};

} // namespace bench
