// The recent page messages: the last 64 messages pages sent to the main
// window, each with the URL of the document that sent it, so that a reply can
// later learn which page asked. Process-wide; UI thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace webview::detail {

struct page_message {
    std::string text;
    std::wstring source;
};

class recent_page_messages {
  public:
    static constexpr std::size_t capacity = 64;

    // Drops the oldest entry first when full.
    void push(std::string text, std::wstring source);
    // Takes out the first entry whose text carries "id":"<id>" and returns its source.
    std::optional<std::wstring> take_source_of(std::string_view request_id);

    std::size_t size() const { return entries_.size(); }
    const std::deque<page_message>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

  private:
    std::deque<page_message> entries_;
};

recent_page_messages& page_messages();

} // namespace webview::detail
