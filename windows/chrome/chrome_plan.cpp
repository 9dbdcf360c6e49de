#include "windows/chrome/chrome_plan.h"

#include <array>
#include <utility>

#include "windows/winopen_fields.h"

namespace zelkor::chrome {
namespace {

std::optional<std::string> field_at(std::span<const std::string> fields, std::size_t index) {
    if (index >= fields.size() || fields[index].empty()) return std::nullopt;
    return fields[index];
}

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

} // namespace

ChromeRequest read_chrome(std::span<const std::string> fields) {
    ChromeRequest request;
    request.frame = field_at(fields, 0);
    request.window_controls = field_at(fields, 1);
    request.transparent = field_at(fields, 2);
    request.backdrop = field_at(fields, 3);
    request.square_corners = field_at(fields, 4);
    request.menu = field_at(fields, 6);
    return request;
}

ControlButtons window_controls(std::string_view text) {
    if (text == "all") return {true, true, true};
    if (text == "none") return {};
    ControlButtons buttons;
    buttons.maximize = contains(text, "maximize");
    buttons.minimize = contains(text, "minimize");
    buttons.system_menu = contains(text, "close") || buttons.minimize || buttons.maximize;
    return buttons;
}

int backdrop_type(std::string_view name) {
    if (name == "none") return kBackdropNone;
    if (name == "hud" || name == "popover" || name == "menu") return kBackdropTransient;
    return kBackdropMain;
}

std::vector<ChromeStep> chrome_steps(const ChromeRequest& request, bool main_window) {
    using windows::kWsCaption;
    std::vector<ChromeStep> steps;
    if (request.frame) {
        const bool frame_off = *request.frame == "0";
        if (main_window) steps.push_back(flag_step(StepKind::frameless_flag, frame_off));
        steps.push_back(style_step(kWsCaption, !frame_off));
    }
    if (request.menu) steps.push_back(flag_step(StepKind::menu_bar_flag, *request.menu == "1"));
    if (request.window_controls) {
        const ControlButtons buttons = window_controls(*request.window_controls);
        steps.push_back(style_step(windows::kWsSysMenu, buttons.system_menu));
        steps.push_back(style_step(windows::kWsMinimizeBox, buttons.minimize));
        steps.push_back(style_step(windows::kWsMaximizeBox, buttons.maximize));
    }
    if (request.square_corners) {
        const bool square = *request.square_corners == "1";
        if (square) steps.push_back(style_step(kWsCaption, false));
        steps.push_back(
            value_step(StepKind::corner_preference, square ? kCornerDoNotRound : kCornerDefault));
        if (main_window) {
            steps.push_back(flag_step(StepKind::square_flag, square));
            if (square) steps.push_back(flag_step(StepKind::frameless_flag, true));
        }
    }
    if (request.transparent)
        steps.push_back(flag_step(StepKind::transparent, *request.transparent == "1"));
    if (request.backdrop)
        steps.push_back(value_step(StepKind::backdrop, backdrop_type(*request.backdrop)));
    if (request.frame || request.menu || request.square_corners || request.transparent)
        steps.push_back({StepKind::menu_bar_changed});
    return steps;
}

int edge_hit_test(std::string_view edge) {
    // HTLEFT .. HTBOTTOMLEFT; HTBOTTOMRIGHT (17) for the rest.
    static constexpr std::array<std::pair<std::string_view, int>, 7> kEdges{{
        {"w", 10},
        {"e", 11},
        {"n", 12},
        {"nw", 13},
        {"ne", 14},
        {"s", 15},
        {"sw", 16},
    }};
    for (const auto& [name, code] : kEdges)
        if (edge == name) return code;
    return 17;
}

std::string background_debug_text(std::string_view id, std::string_view transparent_field,
                                  bool controller_found,
                                  std::optional<std::int32_t> set_background) {
    constexpr std::int32_t kNotCalled = -2147467259; // E_FAIL
    std::string text = "chrome '";
    text += id;
    text += "' transparent=";
    text += transparent_field;
    text += controller_found ? " ctrl=1" : " ctrl=0";
    text += " setbg=" + std::to_string(set_background.value_or(kNotCalled));
    return text;
}

} // namespace zelkor::chrome
