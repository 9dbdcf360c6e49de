/*
 * Keeps a bounded queue of page messages and hands out the sender's URL once for a request id.
 */
#include "webview/detail/page_messages.h"

namespace webview::detail {

void recent_page_messages::push(std::string text, std::wstring source) {
    if (entries_.size() >= capacity) entries_.pop_front();
    entries_.push_back({std::move(text), std::move(source)});
}

std::optional<std::wstring> recent_page_messages::take_source_of(std::string_view request_id) {
    // A plain text search, so the message must have no space around the colon. The closing quote
    // keeps id 7 from matching 71.
    const std::string needle = "\"id\":\"" + std::string(request_id) + "\"";
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->text.find(needle) == std::string::npos) continue;
        std::wstring source = std::move(it->source);
        entries_.erase(it);
        return source;
    }
    return std::nullopt;
}

recent_page_messages& page_messages() {
    static recent_page_messages queue;
    return queue;
}

} // namespace webview::detail
