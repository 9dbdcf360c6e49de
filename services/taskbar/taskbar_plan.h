// What the taskbar commands ask of the system, as plain records: the flash of
// ATTENTION, the bar of PROGRESS, the badge's text, font and alpha. The
// platform side only copies these into its calls. Plain code; UI thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelkor::taskbar {

// FLASHWINFO's numbers (the window aside).
struct FlashPlan {
    std::uint32_t cb_size = 32;
    std::uint32_t flags = 0;
    std::uint32_t count = 0;
    std::uint32_t timeout = 0;
    bool operator==(const FlashPlan&) const = default;
};
inline constexpr std::uint32_t kFlashAll = 3;         // FLASHW_ALL
inline constexpr std::uint32_t kFlashTimer = 4;       // FLASHW_TIMER
inline constexpr std::uint32_t kFlashUntilFront = 12; // FLASHW_TIMERNOFG

// Non-zero is critical: it flashes on; otherwise three times, until the window
// comes to the front.
FlashPlan flash_plan(int number);

struct ProgressPlan {
    bool shown = false; // false: TBPF_NOPROGRESS, nothing else
    std::uint64_t completed = 0;
    std::uint64_t total = 1000;
    bool operator==(const ProgressPlan&) const = default;
};
// A fraction: negative (or not a number) clears the bar, above 1 fills it.
ProgressPlan progress_plan(double value);

struct BadgePlan {
    std::wstring text;   // UTF-16 units; more than two become one bullet
    int size = 16;       // square side of the icon
    int font_height = 0; // negative: a character height
    bool operator==(const BadgePlan&) const = default;
};
inline constexpr std::uint32_t kBadgeColour = 0x4145D6; // COLORREF of RGB(214, 69, 65)
inline constexpr wchar_t kBadgeBullet = L'\u2022';

// `small_icon_metric` is SM_CXSMICON; not positive gives 16.
BadgePlan badge_plan(std::string_view text, int small_icon_metric);

// Each 32-bit BGRA pixel: alpha 255 where blue, green or red is not 0, else 0.
void alpha_from_colour(std::span<std::uint32_t> pixels);

} // namespace zelkor::taskbar
