// The answer texts of the GET keys the windows area owns ("windows", "win",
// "win:", "mouse", "mouse:", "fgscreen"; "screens" is screens.h's): the JSON
// each prints from the numbers the platform side gathered (window_queries.cpp).
// Plain code. UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "windows/screens.h"
#include "windows/window_geometry.h"

namespace zelkor::windows {

// The JSON array of window ids: "main" first when there is a main window.
std::string windows_json(bool has_main, std::span<const std::string> ids);

// What the window state is printed from, as the platform reads it.
struct WindowFacts {
    Rect outer;       // GetWindowRect, pixels
    Size client;      // GetClientRect, pixels
    double scale = 1; // the window's scale
    Rect monitor;     // rcMonitor of the window's nearest monitor
    double monitor_scale = 1;
    std::optional<std::size_t> screen_index; // the window's screen in `screens`
    std::span<const Screen> screens;
    bool fullscreen = false;
    bool minimized = false;
    bool visible = false;
    bool focused = false;
    bool always_on_top = false;
    bool resizable = false;
    bool click_through = false;
    std::string_view level = "normal"; // one of the stored level words
    bool frame = true;
    bool system_menu = false;
    bool minimize_box = false;
    bool maximize_box = false;
    bool square_corners = false;
};

// The screen whose monitor is exactly `monitor`; nothing otherwise.
std::optional<std::size_t> exact_screen(std::span<const Screen> screens, std::uintptr_t monitor);

// The queried window state (the state events print theirs with
// window_events.h's window_state_json).
std::string window_facts_json(const WindowFacts& facts);

// The cursor's screen (nothing when there is none) and the conversion of a
// pixel point on it to logical coordinates.
struct ScreenPoint {
    Point logical;
    double scale = 1;
};
ScreenPoint logical_on(const Screen* screen, Point pixels);

struct MouseFacts {
    Point cursor; // pixels
    Point client; // the cursor in the window's client pixels
    Size client_size;
    double window_scale = 1;
    std::optional<std::size_t> screen_index;
    std::span<const Screen> screens;
};
std::string mouse_json(const MouseFacts& facts);

// The index as a bare number, "null" without screens.
std::string fgscreen_text(std::optional<std::size_t> index);

} // namespace zelkor::windows
