// Web resource requests raised from injected lines, and the report of the
// response the host's handlers set: status, reason, headers and body bytes.
#pragma once

#include "com_support.h"

#include <optional>
#include <string>
#include <vector>

namespace standin {

class WebviewImpl;

// "w<N> resource-request <uri> [<range header>]": raises WebResourceRequested
// on `handlers`, then reports "raised WebResourceRequested <count> ..." once
// every deferral they took completed.
void raise_resource_request(
    WebviewImpl* webview,
    const std::vector<com_ptr<ICoreWebView2WebResourceRequestedEventHandler>>& handlers,
    const std::vector<std::optional<std::string>>& line);

} // namespace standin
