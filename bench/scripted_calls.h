// Page calls through the stand-in in scripted mode, shared by the page-call
// benchmarks: the page message a call is injected as, waiting for the end of
// start-up and for the reply script.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "peer.h"
#include "standin.h"

namespace bench {

inline std::string page_call(int n) {
    char id[40];
    std::snprintf(id, sizeof id, "%032x", n);
    return std::string("{\"id\":\"") + id + "\",\"method\":\"__invoke\",\"params\":[\"x\"]}";
}

// Start-up is over once the theme report arrives. The stand-in reports every
// set-up call on the control pipe meanwhile; those reports are read and dropped
// here, since a full control pipe would stall the launcher's UI thread.
inline bool await_start_up(peer::PipeServer& wire, peer::standin::ControlServer& control) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        while (control.next(5ms)) {
        }
        if (wire.read_line(20ms)) return true;
    }
    return false;
}

// Waits for the reply script of any call; false at the deadline.
inline bool await_reply(peer::standin::ControlServer& control) {
    using namespace std::chrono_literals;
    for (;;) {
        auto line = control.next(10s);
        if (!line) return false;
        if (line->size() > 2 && (*line)[1] == "ExecuteScript" && (*line)[2] &&
            (*line)[2]->starts_with("window.__webview__.onReply("))
            return true;
    }
}

} // namespace bench
