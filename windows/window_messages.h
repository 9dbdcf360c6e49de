// Decisions of the window procedures over plain facts: what a close request of
// the main (or host) window does, and the DPI change memory that keeps a
// window's logical client size when it moves between monitors. UI thread.
#pragma once

#include "windows/window_geometry.h"

#include <map>
#include <optional>

namespace zelkor::windows {

struct CloseFacts {
    bool no_main_window = false; // the request came to the host window
    bool hide_on_close = false;
    bool accessory = false;         // the app runs in accessory mode
    bool tray_icon_shown = false;   // a notification-area icon is shown
    bool secondary_visible = false; // some secondary window is visible
};

enum class CloseAction {
    swallow,          // return 0, nothing else
    hide_and_swallow, // hide the main window, return 0
    pass_on,          // the window closes and the launcher ends
};

CloseAction close_request(const CloseFacts& facts);

// The client size that keeps the logical size across a DPI change; nothing
// when either DPI is unknown.
std::optional<Size> dpi_scaled_client(Size old_client, unsigned old_dpi, unsigned new_dpi);

// WM_GETDPISCALEDSIZE remembers the window's present DPI; WM_DPICHANGED takes
// it out again.
template <class Handle> class DpiChangeMemory {
  public:
    void remember(const Handle& window, double window_scale) {
        dpis_[window] = dpi_from_scale(window_scale);
    }
    std::optional<unsigned> take(const Handle& window) {
        auto it = dpis_.find(window);
        if (it == dpis_.end()) return std::nullopt;
        const unsigned dpi = it->second;
        dpis_.erase(it);
        return dpi;
    }
    void forget(const Handle& window) { dpis_.erase(window); }
    bool empty() const { return dpis_.empty(); }

  private:
    std::map<Handle, unsigned> dpis_;
};

} // namespace zelkor::windows
