// The GET answer texts: the JSON each query prints from the numbers the
// platform side gathered (the keys are wire/query_keys.h's). Plain code; the
// Win32 reads live in queries.cpp. UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "windows/screens.h"
#include "windows/window_geometry.h"

namespace zelkor::queries {

using windows::Point;
using windows::Rect;
using windows::Screen;
using windows::Size;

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

std::string window_state_json(const WindowFacts& facts);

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

std::string idle_json(std::uint32_t now_tick, std::uint32_t last_input_tick);

// SYSTEM_POWER_STATUS as the system fills it.
struct PowerStatus {
    std::uint8_t ac_line_status = 255;
    std::uint8_t battery_flag = 255;
    std::uint8_t life_percent = 255;
    std::uint32_t life_time = 0xFFFFFFFF; // seconds
};
std::string battery_json(const PowerStatus& status);

// The image path's file name, cut at its last ".exe" (exactly that case).
std::string frontmost_name(std::string_view image_path);
std::string frontmost_json(const std::optional<std::string>& name, std::uint32_t pid);

// The tray icon's pixel rectangle in logical coordinates on `screen` (scale 1
// without one).
std::string tray_rect_json(const Rect& pixels, const Screen* screen);

// "item@" text: window id up to the first ":", item id after it.
struct ItemAddress {
    std::string_view window_id;
    std::string_view item_id;
};
ItemAddress item_address_of(std::string_view text);

struct ItemState {
    std::string label;
    bool checked = false;
    bool enabled = true;
};
std::string item_json(const std::optional<ItemState>& item);

} // namespace zelkor::queries
