// Page lifecycle handlers on every webview (main, secondary, popup), the NAVR
// and RELOAD commands, and the timers and shell launches of the navigation
// policy. UI thread only.
#pragma once

#include <windows.h>

#include <string>

#include "webview/detail/backends/webview2_abi.h"

namespace zelkor::pages {

// Registers NAVR and RELOAD and the secondary windows' page-service hooks.
void install_handlers();
// Subscribes the window's webview to the lifecycle events, each handler
// carrying the window id.
void attach_page_handlers(const std::string& id, ICoreWebView2Controller* controller,
                          ICoreWebView2* webview);
// A secondary window or popup is being torn down.
void forget_page_window(const std::string& id);

} // namespace zelkor::pages
