// The texts drag and drop writes and the decisions of a drag out's polls,
// kept apart from OLE so they can be checked anywhere. Plain code; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::drag_drop {

// The JSON array of the paths, as DROP carries it.
std::string paths_array(const std::vector<std::string>& utf8_paths);
// "DROP " and that array.
std::string drop_line(const std::vector<std::string>& utf8_paths);

std::string drag_result_trace(std::int32_t hr, std::uint32_t effect);
std::string feedback_trace(std::uint32_t effect, std::string_view class_name);

enum class DragStep { go_on, drop, cancel };

// What the drop source answers while a drag out runs: Esc cancels, the left
// button held goes on, its release drops. The live key states decide, so a
// drag thread whose input state lags behind the user's still ends right.
class DragPolls {
  public:
    struct Poll {
        DragStep step = DragStep::go_on;
        std::vector<std::string> traces;
    };
    Poll poll(bool escape, bool button_down);
    // Whether the effect differs from the one seen last (it is remembered).
    bool new_effect(std::uint32_t effect);

  private:
    unsigned polls_ = 0;
    std::uint32_t last_effect_ = 0xFFFFFFFF;
};

} // namespace zelkor::drag_drop
