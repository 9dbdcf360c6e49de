// Page lifecycle handlers on every webview (main, secondary, popup), the NAVR
// and RELOAD commands, and the timers and shell launches of the navigation
// policy. UI thread only.
#pragma once

#include <windows.h>

#include <string>

#include "host/context.h"
#include "webview/detail/backends/webview2_abi.h"

namespace zelkor::pages {

// The pages area: subscribes the lifecycle handlers to every browser and
// registers NAVR and RELOAD.
void install(host::Context& context);
// Subscribes the window's webview to the lifecycle events, each handler
// carrying the window id.
void attach_page_handlers(const std::string& id, ICoreWebView2Controller* controller,
                          ICoreWebView2* webview);
// A secondary window or popup is being torn down.
void forget_page_window(const std::string& id);

} // namespace zelkor::pages
