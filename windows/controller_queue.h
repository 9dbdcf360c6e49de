// Secondary-window controllers: the queue of windows waiting for the shared
// browser environment (no-main-window mode only), and the plain decisions of a
// controller's arrival. Plain code; `Handler` is the platform's reference-
// counted completion handler, held by the queue through whatever owning type
// the platform chooses. UI thread only.
#pragma once

#include "windows/window_registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelkor::windows {

template <class Handle, class Handler> class ControllerQueue {
  public:
    struct Entry {
        Handle window;
        Handler handler;
    };

    // Queues a request; true when environment creation must be started now
    // (it is not already under way).
    bool enqueue(Handle window, Handler handler) {
        entries_.push_back({std::move(window), std::move(handler)});
        if (creating_) return false;
        creating_ = true;
        return true;
    }

    // When creation finished or gave up: every waiting request, in order. The
    // next request starts a new creation.
    std::vector<Entry> take_all() {
        creating_ = false;
        return std::exchange(entries_, {});
    }

    bool creating() const { return creating_; }
    std::size_t size() const { return entries_.size(); }

  private:
    std::vector<Entry> entries_;
    bool creating_ = false;
};

// A queued request still counts when its id names a record of that same window
// (the window may have been closed, or its id reused, while it waited).
template <class Record>
bool still_current(const WindowRegistry<Record>& registry, std::string_view id,
                   const typename WindowRegistry<Record>::Handle& window) {
    const Record* record = registry.find(id);
    return record && record->window == window;
}

// The HRESULT logged for a background call that was not made (E_ABORT).
inline constexpr std::int32_t kNotCalled = -2147467260;

// "secwin '<id>' transparent=0|1 qi=<hr> setbg=<hr>", both signed decimal; a
// background call that was not made logs kNotCalled.
inline std::string secwin_debug_text(std::string_view id, bool transparent,
                                     std::int32_t query_result,
                                     std::optional<std::int32_t> background_result) {
    return "secwin '" + std::string(id) + "' transparent=" + (transparent ? "1" : "0") +
           " qi=" + std::to_string(query_result) +
           " setbg=" + std::to_string(background_result.value_or(kNotCalled));
}

} // namespace zelkor::windows
