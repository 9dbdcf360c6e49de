// Settings every webview gets from the environment when its controller
// arrives: the user agent (ZELKOR_UA, read once per process), developer tools
// (ZELKOR_DEBUG) and the browser's own accelerator keys (ZELKOR_BROWSERACCEL,
// off unless switched on). UI thread.
#pragma once

#include <string>

#include "webview/detail/backends/webview2_abi.h"

namespace webview::detail {

void apply_webview_settings(ICoreWebView2* webview);
void apply_user_agent(ICoreWebView2* webview);

// The process's user agent; empty when ZELKOR_UA is unset or too long.
const std::wstring& configured_user_agent();

} // namespace webview::detail
