// Script texts the engine host hands to the page: its two document scripts and
// the small scripts built for bindings and replies. Plain code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace webview::detail {

// Registered first: the page's way into the WebView2 message channel.
std::string_view post_function_script();
// Registered second: `window.__webview__` with post/call/onReply/onBind/onUnbind.
std::string_view engine_object_script();

// The document script that binds every name (in the order given) in new documents.
std::string bind_script(const std::vector<std::string>& names);
// Binds one name in the current document, when the engine object is there.
std::string bind_now_script(std::string_view name);
// Settles the page promise of request `id`; an empty result travels as undefined.
std::string reply_script(std::string_view id, int status, std::string_view result);

} // namespace webview::detail
