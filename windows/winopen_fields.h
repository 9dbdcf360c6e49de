// WINOPEN: the request read from its TAB-separated fields, and the decisions
// that follow from it (styles, start URL, caption, pixel size and position, the
// reachability clamp, the client-size correction). Plain code; the platform
// side creates the window with these values. The reader thread reads the
// fields, the UI thread computes the rest.
#pragma once

#include "windows/window_geometry.h"
#include "windows/window_registry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelkor::windows {

struct Screen;

struct WinOpenRequest {
    std::string id;
    std::string url; // raw field; see start_url
    std::string title;
    Size size{600, 400}; // logical pixels
    bool frame_off = false;
    bool transparent = false;
    bool square_corners = false;
    std::optional<Point> position; // logical; only when x and y are both given
    bool menu_bar = true;
    std::string parent; // empty: no owner
    bool show = true;

    bool frameless() const { return frame_off || square_corners; }
};

// Nothing for a main id (the command then does nothing). Fields beyond 16 are
// ignored; missing ones count as empty.
std::optional<WinOpenRequest> read_winopen(std::span<const std::string> fields);

// http and https URLs unchanged, anything else as a file URL (the same rule
// as the main window's target).
std::string start_url(std::string_view url);

// The caption: the title, or the id when the title is empty.
std::string caption_of(const WinOpenRequest& request);

// The Win32 owner: none without a parent, else the parent's window ("main" and
// "" the main window), none when that id names no window.
template <class Record>
std::optional<typename WindowRegistry<Record>::Handle>
winopen_owner(const WinOpenRequest& request, const WindowRegistry<Record>& registry) {
    if (request.parent.empty()) return std::nullopt;
    return window_of(request.parent, registry);
}

inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsCaption = 0x00c00000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsThickFrame = 0x00040000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kWsMaximizeBox = 0x00010000;
inline constexpr std::uint32_t kWsOverlappedWindow = 0x00cf0000;
inline constexpr std::uint32_t kWsFrameless =
    kWsPopup | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;
inline constexpr std::uint32_t kWsExLayered = 0x00080000;
inline constexpr std::uint32_t kWsExTransparent = 0x00000020;
inline constexpr std::uint32_t kWsExNoRedirectionBitmap = 0x00200000;

struct WindowStyles {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    bool adjust_for_frame = false; // outer size from AdjustWindowRect; else outer = client
    bool square_corners = false;   // ask the compositor not to round
    friend bool operator==(const WindowStyles&, const WindowStyles&) = default;
};

WindowStyles winopen_styles(const WinOpenRequest& request);

// Scale and pixel position of the new window. Without a position the system
// places it (position empty) and the main window's scale counts; with one, the
// screen the point lies on gives both.
struct WinOpenPlacement {
    double scale = 1.0;
    std::optional<Point> position; // pixels
    Size client;                   // pixels
};

WinOpenPlacement winopen_placement(const WinOpenRequest& request, double main_scale,
                                   std::span<const Screen> screens);

// The virtual screen as the system metrics give it.
struct VirtualScreen {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Keeps a window of outer width `outer_width` reachable: at least 60 pixels of
// it stay inside the virtual screen horizontally, its top not above it and at
// least 60 pixels above its bottom.
Point clamp_into_virtual_screen(Point position, int outer_width, VirtualScreen virtual_screen);

// The outer size that gives the wanted client size, keeping the present
// outer-minus-client difference; nothing when the client already matches.
std::optional<Size> outer_for_client(Size outer, Size client, Size wanted_client);

} // namespace zelkor::windows
