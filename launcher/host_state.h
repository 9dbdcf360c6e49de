// Process-wide facts of the normal mode, set during start-up on the UI thread
// and read by the window procedures and command handlers (UI thread only).
#pragma once

#include <windows.h>

#include <string>

#include "launcher/env_settings.h"
#include "services/app_icon.h"

namespace webview::detail {
class engine_base;
}

namespace zelkor::launcher {

struct host_state {
    std::string app_name = "zelkor";
    bool target_is_url = false;
    start_settings settings;
    bool no_main_window = false;
    webview::detail::engine_base* engine = nullptr; // none in no-main-window mode
    HWND main_window = nullptr;
    HWND owner_window = nullptr; // main window, or the hidden host window
    WNDPROC previous_proc = nullptr;
    bool accessory = false;
    bool deferred_show = false;
    bool dark_theme = false; // as last announced
    // From ZELKOR_ICON, kept for the process; empty when the file could not be read.
    services::icon_set app_icon;
};

host_state& host();

} // namespace zelkor::launcher
