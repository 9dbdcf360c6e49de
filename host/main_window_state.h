// The main window's facts, kept in one place: the main-window counterpart of
// a secondary window's record plus what only the main window has. Plain code:
// the handle, placement and browser parts are template parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelkor::host {

struct NoExtra {};

// What fullscreen restores: styles and the window placement as the platform
// keeps it.
template <class Placement> struct FullscreenSave {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    Placement placement{};
};

// Fullscreen on the main window: asking for the state it already has does nothing.
template <class Placement> class FullscreenTracker {
  public:
    bool active() const { return active_; }

    // Saves what to restore; false (and the first save stays) when already on.
    bool enter(std::uint32_t style, std::uint32_t ex_style, const Placement& placement) {
        if (active_) return false;
        active_ = true;
        saved_ = {style, ex_style, placement};
        return true;
    }
    // What to restore; nothing when already off.
    std::optional<FullscreenSave<Placement>> leave() {
        if (!active_) return std::nullopt;
        active_ = false;
        return saved_;
    }

  private:
    bool active_ = false;
    FullscreenSave<Placement> saved_{};
};

template <class Handle, class Placement, class Extra = NoExtra> struct MainWindowState {
    Handle window{};       // none in no-main-window mode
    Handle owner_window{}; // the main window, or the host window without one
    bool transparent = false;
    bool frameless = false;
    bool square_corners = false;
    FullscreenTracker<Placement> fullscreen;
    int min_width = 0;
    int min_height = 0;
    std::string level = "normal";
    bool click_through = false;
    bool hide_on_close = false;
    bool presence_off = false;
    bool deferred_show_pending = false; // waits for its first "show"
    bool menu_bar_shown = true;
    Extra extra{};
};

} // namespace zelkor::host
