// What every feature area is handed when it installs: the process's facts set
// by start-up, the main window's state (its one home), and the seams. Start-up
// owns the one context for the life of the process; areas keep a reference.
// UI thread only, except that areas may read `facts.settings` anywhere.
#pragma once

#include <windows.h>

#include <string>

#include "common/com_ptr.h"
#include "common/env_settings.h"
#include "host/main_window_state.h"
#include "host/seams.h"
#include "webview/detail/backends/webview2_abi.h"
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
    // The main window's engine host; none in no-main-window mode.
    webview::detail::engine_base* engine = nullptr;
};

// The main window's browser, once it exists.
struct MainBrowser {
    com_ptr<ICoreWebView2Controller> controller;
    com_ptr<ICoreWebView2> webview;
};

using MainState = MainWindowState<HWND, WINDOWPLACEMENT, MainBrowser>;

struct Context {
    AppFacts facts;
    MainState main;
    Seams seams;
};

} // namespace zelkor::host
