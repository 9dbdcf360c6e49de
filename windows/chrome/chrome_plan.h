// CHROME read from its TAB fields and turned into the ordered steps that
// restyle a window, plus the edge names of RESIZEWIN and the debug text of the
// page background. Plain code; chrome.cpp carries the steps out on the UI
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::chrome {

// Each field as given; none where it was empty or missing (left unchanged).
struct ChromeRequest {
    std::optional<std::string> frame;
    std::optional<std::string> window_controls;
    std::optional<std::string> transparent;
    std::optional<std::string> backdrop;
    std::optional<std::string> square_corners;
    std::optional<std::string> menu;
};

// Fields are raw (not unescaped); field 5 carries nothing.
ChromeRequest read_chrome(std::span<const std::string> fields);

struct ControlButtons {
    bool system_menu = false;
    bool minimize = false;
    bool maximize = false;
    friend bool operator==(const ControlButtons&, const ControlButtons&) = default;
};

// "all", "none", or a text naming any of close, minimize and maximize.
ControlButtons window_controls(std::string_view text);

enum class StepKind {
    style_bits,        // change_style_bits(bits, on)
    frameless_flag,    // the main window's frameless flag = on
    menu_bar_flag,     // the window's menu bar shown flag = on
    corner_preference, // DWMWA_WINDOW_CORNER_PREFERENCE = value
    square_flag,       // the main window's square corners flag = on
    transparent,       // the transparent flag and page background = on
    backdrop,          // DWMWA_SYSTEMBACKDROP_TYPE = value
    menu_bar_changed,  // the menu bar is to be attached again
};

struct ChromeStep {
    StepKind kind;
    std::uint32_t bits = 0;
    bool on = false;
    int value = 0;
    friend bool operator==(const ChromeStep&, const ChromeStep&) = default;
};

inline ChromeStep style_step(std::uint32_t bits, bool on) {
    return {StepKind::style_bits, bits, on};
}
inline ChromeStep flag_step(StepKind kind, bool on) {
    return {kind, 0, on};
}
inline ChromeStep value_step(StepKind kind, int value) {
    return {kind, 0, false, value};
}

inline constexpr int kCornerDefault = 0;    // DWMWCP_DEFAULT
inline constexpr int kCornerDoNotRound = 1; // DWMWCP_DONOTROUND
inline constexpr int kBackdropNone = 1;     // DWMSBT_NONE
inline constexpr int kBackdropMain = 2;     // DWMSBT_MAINWINDOW
inline constexpr int kBackdropTransient = 3;

int backdrop_type(std::string_view name);

// The steps in the order they are taken; the main window also keeps flags
// that secondary windows keep in their record or not at all.
std::vector<ChromeStep> chrome_steps(const ChromeRequest& request, bool main_window);

inline constexpr int kHitCaption = 2; // HTCAPTION

// RESIZEWIN's edge as a hit-test code; anything unknown (and "se") is the
// bottom-right corner.
int edge_hit_test(std::string_view edge);

// The debug line of the page-background step. `set_background` is the
// HRESULT of put_DefaultBackgroundColor, none when it was not called.
std::string background_debug_text(std::string_view id, std::string_view transparent_field,
                                  bool controller_found,
                                  std::optional<std::int32_t> set_background);

} // namespace zelkor::chrome
