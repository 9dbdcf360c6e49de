// The screen list in one logical coordinate space: each monitor's logical
// rectangle (pixel size over its own scale), laid out edge to edge from the
// primary; the conversions between logical and pixel points; the nearest
// screen; and the JSON of the "screens" query. Plain code: the platform side
// enumerates the monitors and display paths into these records. UI thread.
#pragma once

#include "windows/window_geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelkor::windows {

struct Screen {
    std::uintptr_t monitor = 0; // HMONITOR
    Rect pixels;                // rcMonitor, virtual-screen pixels
    Rect work;                  // rcWork, pixels
    double scale = 1.0;
    int x = 0; // logical rectangle
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
    std::string device_name; // szDevice in UTF-8, for example \\.\DISPLAY1
};

// A screen with its logical size filled in; the position comes from the layout.
Screen make_screen(std::uintptr_t monitor, Rect pixels, Rect work, double scale, bool primary,
                   std::string device_name);

// Places every screen in the logical space: the last primary (or the first
// screen) at its pixel origin over its scale, then, breadth first, each
// screen that touches a placed one edge to edge next to it; screens no chain
// of touching edges reaches keep their pixel origin over their own scale.
void layout_screens(std::vector<Screen>& screens);

// The index of the screen with that monitor; the first screen when none has
// it; nothing for an empty list.
std::optional<std::size_t> screen_of_monitor(std::span<const Screen> screens,
                                             std::uintptr_t monitor);

// The first screen containing the logical point, else the nearest one (the
// earlier on ties); nothing for an empty list.
std::optional<std::size_t> nearest_screen(std::span<const Screen> screens, double x, double y);

Point logical_to_pixel(const Screen& screen, double x, double y);
Point pixel_to_logical(const Screen& screen, int x, int y);

struct PixelPoint {
    Point point;
    double scale = 1.0;
};

// On the nearest screen; with no screens lround of the point and scale 1.
PixelPoint logical_point_to_pixels(std::span<const Screen> screens, double x, double y);

// One active display path as the display configuration reports it. Paths whose
// source name could not be read are left out by the caller.
struct DisplayPath {
    std::string gdi_name; // source GDI device name, UTF-8
    std::string device_path;
    std::string friendly_name;
    bool internal = false;
};

// Output technologies of a built-in panel.
bool is_internal_output(std::uint32_t output_technology);

// The "screens" answer: "[" + one object per screen + "]". A path whose source
// was already seen (cloned displays) is ignored.
std::string screens_json(std::span<const Screen> screens, std::span<const DisplayPath> paths);

} // namespace zelkor::windows
