#include "services/taskbar/taskbar_plan.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"

namespace zelkor::taskbar {

FlashPlan flash_plan(int number) {
    FlashPlan plan;
    plan.flags = number != 0 ? kFlashAll | kFlashTimer : kFlashAll | kFlashUntilFront;
    plan.count = number != 0 ? 20 : 3;
    return plan;
}

ProgressPlan progress_plan(double value) {
    // A NaN compares false with everything: it would pass the sign test and
    // then truncate to an undefined count.
    if (!(value >= 0)) return {};
    return {true, static_cast<std::uint64_t>(std::min(value, 1.0) * 1000), 1000};
}

BadgePlan badge_plan(std::string_view text, int small_icon_metric) {
    BadgePlan plan;
    plan.size = small_icon_metric > 0 ? small_icon_metric : 16;
    plan.text = to_utf16(text);
    if (plan.text.size() > 2) plan.text = std::wstring(1, kBadgeBullet);
    plan.font_height = -(plan.size * (plan.text.size() == 2 ? 5 : 7) / 10);
    return plan;
}

void alpha_from_colour(std::span<std::uint32_t> pixels) {
    for (std::uint32_t& pixel : pixels)
        pixel = (pixel & 0x00FFFFFF) | ((pixel & 0x00FFFFFF) != 0 ? 0xFF000000 : 0);
}

} // namespace zelkor::taskbar
