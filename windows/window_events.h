// Window state and geometry events: the WINSTATE text of a window and the
// memory of the last one sent per id, the WINGEOM gate with its hold while the
// user drags or sizes a window, and the steps of a move-size notice. Plain
// code: the platform side reads the window's flags and sends the lines. UI
// thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::windows {

struct WindowStateFacts {
    bool fullscreen = false; // the main window's flag; false for other windows
    bool zoomed = false;     // IsZoomed
    bool iconic = false;     // IsIconic
    bool focused = false;
    int screen = -1; // index in the screen list, -1 when the list is empty
};

// {"fullscreen":F,"maximized":M,"minimized":N,"focused":C,"screenId":S}; a
// fullscreen window is never reported maximized.
std::string window_state_json(const WindowStateFacts& facts);

// The line to send for `id`, or empty when the id is empty or the text equals
// the last one sent for it (which the call then remembers).
class LastStates {
  public:
    std::string state_line(const std::string& id, const std::string& json);
    // Destruction of a window: its next state is sent whatever it says. The
    // main window's entry stays.
    void purge(std::string_view id);
    bool knows(std::string_view id) const { return last_.find(id) != last_.end(); }

  private:
    std::map<std::string, std::string, std::less<>> last_;
};

enum class MoveSizeMessage { move, size, enter, exit };
enum class EventStep { report_state, report_geometry };

// The one window a move-size loop is running for: its geometry changes are
// held back until the loop ends. `Handle` is the platform's window handle; a
// value-initialised one is none.
template <class Handle> class MoveSizeHold {
  public:
    // Whether a geometry change of `window` is reported now, with the
    // geometry events switch `enabled`.
    bool geometry_due(Handle window, bool enabled) const {
        return enabled && window != Handle{} && window != moving_;
    }

    // The notice's own bookkeeping, then what the caller reports, in order.
    std::vector<EventStep> notice(Handle window, MoveSizeMessage message) {
        switch (message) {
        case MoveSizeMessage::move:
            return {EventStep::report_state, EventStep::report_geometry};
        case MoveSizeMessage::size:
            return {EventStep::report_geometry};
        case MoveSizeMessage::enter:
            moving_ = window;
            return {};
        case MoveSizeMessage::exit:
            moving_ = Handle{};
            return {EventStep::report_geometry};
        }
        return {};
    }

  private:
    Handle moving_{};
};

} // namespace zelkor::windows
