/*
 * Builds one logical space from monitors that may each have their own scale. make_screen() divides
 * the pixel sizes by the scale and layout_screens() then assigns the positions; the lookups,
 * conversions and JSON need both steps done first. A conversion always works relative to one
 * screen's pixel origin and logical origin, because no single factor fits the whole desktop. The
 * functions keep no state and work on the list they are given.
 */
#include "windows/screens.h"

#include <cstdio>
#include <deque>
#include <utility>

#include "common/json_text.h"

namespace zelkor::windows {
namespace {

// Strict on both sides, so screens that meet only at a corner do not count: 0 to 1080 and 1080 to
// 2160 share no row.
bool overlaps_vertically(const Rect& r, const Rect& u) {
    return r.top < u.bottom && r.bottom > u.top;
}

// Places r next to the placed screen u when their pixel edges touch.
bool place_next_to(const Screen& u, Screen& r) {
    const Rect& a = u.pixels;
    const Rect& b = r.pixels;
    // The screen u must have its position and r its logical size by now. The four cases are left,
    // below, above and right of u; r is changed only when one of them matches.
    if (b.left < a.right && b.right == a.left && overlaps_vertically(b, a)) {
        r.x = u.x - r.width;
        r.y = u.y + round_to_int((b.top - a.top) / u.scale);
    } else if (b.left < a.right && b.top == a.bottom && b.right > a.left) {
        r.x = u.x + round_to_int((b.left - a.left) / u.scale);
        r.y = u.y + u.height;
    } else if (b.left < a.right && b.bottom == a.top && b.right > a.left) {
        r.x = u.x + round_to_int((b.left - a.left) / u.scale);
        r.y = u.y - r.height;
    } else if (b.left == a.right && overlaps_vertically(b, a)) {
        // The offset along the shared edge uses u's scale. With u at logical 0,0, 2560 pixels wide
        // at scale 1.5, its width is 1707; a screen to its right that starts 300 pixels lower
        // lands at x 1707, y 200.
        r.x = u.x + u.width;
        r.y = u.y + round_to_int((b.top - a.top) / u.scale);
    } else {
        return false;
    }
    return true;
}

void place_at_pixel_origin(Screen& s) {
    // Uses the screen's own scale: a left edge at pixel -1920 with scale 1.25 becomes -1536.
    s.x = round_to_int(s.pixels.left / s.scale);
    s.y = round_to_int(s.pixels.top / s.scale);
}

const char* boolean(bool value) {
    return value ? "true" : "false";
}

} // namespace

Screen make_screen(std::uintptr_t monitor, Rect pixels, Rect work, double scale, bool primary,
                   std::string device_name) {
    Screen s;
    s.monitor = monitor;
    s.pixels = pixels;
    s.work = work;
    // Zero, negative and NaN scales become 1, which keeps the divisions by scale here and later
    // from dividing by zero.
    s.scale = scale > 0 ? scale : 1.0;
    s.width = round_to_int(pixels.width() / s.scale);
    s.height = round_to_int(pixels.height() / s.scale);
    s.primary = primary;
    s.device_name = std::move(device_name);
    return s;
}

void layout_screens(std::vector<Screen>& screens) {
    if (screens.empty()) return;
    std::size_t root = 0;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].primary) root = i;

    std::vector<bool> placed(screens.size(), false);
    std::deque<std::size_t> queue{root};
    // Marked when queued, not when taken out, so that no screen enters the queue twice.
    placed[root] = true;
    place_at_pixel_origin(screens[root]);
    while (!queue.empty()) {
        const std::size_t u = queue.front();
        queue.pop_front();
        for (std::size_t r = 0; r < screens.size(); ++r) {
            // The placed test must come first, because place_next_to() writes the position on
            // success and would move a screen that is already settled.
            if (placed[r] || !place_next_to(screens[u], screens[r])) continue;
            placed[r] = true;
            queue.push_back(r);
        }
    }
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (!placed[i]) place_at_pixel_origin(screens[i]);
}

std::optional<std::size_t> screen_of_monitor(std::span<const Screen> screens,
                                             std::uintptr_t monitor) {
    if (screens.empty()) return std::nullopt;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].monitor == monitor) return i;
    return 0;
}

std::optional<std::size_t> nearest_screen(std::span<const Screen> screens, double x, double y) {
    std::optional<std::size_t> best;
    double best_distance = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        const double left = s.x;
        const double top = s.y;
        const double right = left + s.width;
        const double bottom = top + s.height;
        // Zero while x lies between the edges, otherwise the gap to the closer edge; dy does the
        // same for y.
        const double dx = x < left ? left - x : (x > right ? x - right : 0.0);
        const double dy = y < top ? top - y : (y > bottom ? y - bottom : 0.0);
        const double distance = dx * dx + dy * dy;
        // Distance 0 also covers the right and bottom edges, which belong to a neighbour if there
        // is one. For x = 1920, a screen from 0 to 1920 is only remembered as best, and a later
        // screen starting at 1920 is returned; without one, the first still wins.
        if (distance == 0 && x < right && y < bottom) return i;
        if (!best || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// Example: a screen at pixel 2560 and logical 1707 with scale 2 maps x 1757 to 2560 + 50 * 2 =
// 2660.
Point logical_to_pixel(const Screen& screen, double x, double y) {
    return {round_to_int(screen.pixels.left + (x - screen.x) * screen.scale),
            round_to_int(screen.pixels.top + (y - screen.y) * screen.scale)};
}

// Rounding makes the way back inexact: at scale 3 with both origins 0, pixel 1 becomes logical 0,
// which converts back to pixel 0.
Point pixel_to_logical(const Screen& screen, int x, int y) {
    return {round_to_int(static_cast<double>(x - screen.pixels.left) / screen.scale + screen.x),
            round_to_int(static_cast<double>(y - screen.pixels.top) / screen.scale + screen.y)};
}

PixelPoint logical_point_to_pixels(std::span<const Screen> screens, double x, double y) {
    if (auto i = nearest_screen(screens, x, y))
        return {logical_to_pixel(screens[*i], x, y), screens[*i].scale};
    return {{round_to_int(x), round_to_int(y)}, 1.0};
}

bool is_internal_output(std::uint32_t output_technology) {
    constexpr std::uint32_t kDisplayPortEmbedded = 11;
    constexpr std::uint32_t kUdiEmbedded = 13;
    constexpr std::uint32_t kInternal = 0x80000000;
    return output_technology == kDisplayPortEmbedded || output_technology == kUdiEmbedded ||
           output_technology == kInternal;
}

std::string screens_json(std::span<const Screen> screens, std::span<const DisplayPath> paths) {
    auto remembered = [&](const std::string& device_name) -> const DisplayPath* {
        // The first path of a source wins, so a lookup in path order is the dedupe.
        for (const DisplayPath& p : paths)
            if (p.gdi_name == device_name) return &p;
        return nullptr;
    };

    std::string out = "[";
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        const DisplayPath* path = remembered(s.device_name);
        const bool internal = path && path->internal;
        // Falls back to the device name when the screen has no display path or the path's target
        // name could not be read.
        const std::string& uid =
            path && !path->device_path.empty() ? path->device_path : s.device_name;
        const std::string name = path && !path->friendly_name.empty() ? path->friendly_name
                                 : internal                           ? "Built-in display"
                                                                      : s.device_name;
        // How far the work area is inset from the monitor's corner. A 60 pixel bar at the top with
        // scale 1.5 puts the logical visible y 40 below the screen's y.
        const int work_dx = s.work.left - s.pixels.left;
        const int work_dy = s.work.top - s.pixels.top;

        // The two texts go in unbounded; only the numbers need a buffer.
        char numbers[512];
        // The last three braces close the inner visible, pixels and the screen's object, which is
        // opened when the texts are appended below, so this part has to come last.
        std::snprintf(numbers, sizeof numbers,
                      ",\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,"
                      "\"visible\":{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d},"
                      "\"scale\":%.2f,\"primary\":%s,\"internal\":%s,"
                      "\"pixels\":{\"width\":%d,\"height\":%d,"
                      "\"visible\":{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d}}}",
                      s.x, s.y, s.width, s.height, s.x + round_to_int(work_dx / s.scale),
                      s.y + round_to_int(work_dy / s.scale), round_to_int(s.work.width() / s.scale),
                      round_to_int(s.work.height() / s.scale), s.scale, boolean(s.primary),
                      boolean(internal), s.pixels.width(), s.pixels.height(), work_dx, work_dy,
                      s.work.width(), s.work.height());
        if (i > 0) out += ',';
        // The id is the list index, the same number the lookups above return, so it is tied to
        // this order of the list.
        out += "{\"id\":" + std::to_string(i) + ",\"uid\":" + json_string(uid) +
               ",\"name\":" + json_string(name) + numbers;
    }
    out += ']';
    return out;
}

} // namespace zelkor::windows
