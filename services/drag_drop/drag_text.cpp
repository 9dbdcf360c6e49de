#include "services/drag_drop/drag_text.h"

#include <cstdio>

#include "services/kit/drop_files.h"
#include "wire/events.h"

namespace zelkor::drag_drop {

std::string paths_array(const std::vector<std::string>& utf8_paths) {
    return shell_data::paths_json(utf8_paths);
}

std::string drop_line(const std::vector<std::string>& utf8_paths) {
    return wire::events::kDrop + paths_array(utf8_paths);
}

std::string drag_result_trace(std::int32_t hr, std::uint32_t effect) {
    char text[64];
    std::snprintf(text, sizeof text, "DoDragDrop: returned hr=0x%lx effect=%lu",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(hr)),
                  static_cast<unsigned long>(effect));
    return text;
}

std::string feedback_trace(std::uint32_t effect, std::string_view class_name) {
    return "GiveFeedback: effect=" + std::to_string(effect) + " over class '" +
           std::string(class_name) + "'";
}

DragPolls::Poll DragPolls::poll(bool escape, bool button_down) {
    Poll result;
    if (++polls_ == 1) result.traces.emplace_back("QueryContinueDrag: first call (loop is alive)");
    if (escape) {
        result.traces.emplace_back("QueryContinueDrag: CANCEL (esc)");
        result.step = DragStep::cancel;
    } else if (!button_down) {
        result.traces.push_back("QueryContinueDrag: DROP (button released) after " +
                                std::to_string(polls_) + " polls");
        result.step = DragStep::drop;
    }
    return result;
}

bool DragPolls::new_effect(std::uint32_t effect) {
    if (effect == last_effect_) return false;
    last_effect_ = effect;
    return true;
}

} // namespace zelkor::drag_drop
