// What every feature area is handed when it installs: the process's facts set
// by start-up, and the seams. The windows area keeps the windows' state, the
// main window's included. Start-up
// owns the one context for the life of the process; areas keep a reference.
// UI thread only, except that areas may read `facts.settings` anywhere.
#pragma once

#include <windows.h>

#include <string>

#include "common/env_settings.h"
#include "host/seams.h"
#include "webview/detail/engine_base.h"

namespace zelkor::host {

struct AppFacts {
    std::string app_name = "zelkor";
    bool target_is_url = false;
    // The URL the main window is first sent to: the target, or its file URL.
    std::string start_url;
    zelkor::StartSettings settings;
    bool no_main_window = false;
    bool accessory = false;
    // The main window, or the hidden host window without one; set before the
    // owner window seam is raised.
    HWND owner_window = nullptr;
    // The main window's engine host; none in no-main-window mode.
    webview::detail::engine_base* engine = nullptr;
};

struct Context {
    AppFacts facts;
    Seams seams;
};

} // namespace zelkor::host
