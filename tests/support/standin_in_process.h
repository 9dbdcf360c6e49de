// The WebView2 stand-in loaded into this test process by the engine host it
// runs: the test serves the control pipe and names it in this process's own
// environment, and the stand-in connects when the first engine is created.
#pragma once

#include "process_env.h"
#include "report_log.h"
#include "standin.h"

namespace peer::standin {

class InProcess {
  public:
    explicit InProcess(const std::string& label) : control(label), log(control) {
        set_env("ZELKOR_STANDIN_CONTROL", control.name().c_str());
    }
    InProcess(const InProcess&) = delete;
    InProcess& operator=(const InProcess&) = delete;

    ControlServer control;
    ReportLog log; // empty until connect()

    // Call after creating an engine: the first call waits for the stand-in to
    // connect and starts the log. Whether it is connected.
    bool connect() {
        if (!connected_) {
            connected_ = control.accept();
            if (connected_) log.start();
        }
        return connected_;
    }
    bool connected() const { return connected_; }
    // A mark in the log after every report written so far; only a connected
    // stand-in can be asked to settle it.
    std::size_t settled_mark() { return connected_ ? log.settled_size() : log.size(); }

  private:
    bool connected_ = false;
};

} // namespace peer::standin
