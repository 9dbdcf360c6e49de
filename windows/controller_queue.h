// The plain decisions of a secondary window's controller arrival: whether the
// request still belongs to a live window, and the debug text. UI thread only.
#pragma once

#include "windows/window_registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor::windows {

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
