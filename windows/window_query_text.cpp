#include "windows/window_query_text.h"

#include <cstdio>

#include "common/json_text.h"

namespace zelkor::windows {
namespace {

const char* boolean(bool value) {
    return value ? "true" : "false";
}

long rounded(double value) {
    return round_to_int(value);
}

} // namespace

std::string windows_json(bool has_main, std::span<const std::string> ids) {
    std::string out = "[";
    if (has_main) out += "\"main\"";
    for (const std::string& id : ids) {
        if (out.size() > 1) out += ',';
        out += json_string(id);
    }
    return out + "]";
}

std::optional<std::size_t> exact_screen(std::span<const Screen> screens, std::uintptr_t monitor) {
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].monitor == monitor) return i;
    return std::nullopt;
}

std::string window_facts_json(const WindowFacts& f) {
    const double s = f.scale > 0 ? f.scale : 1.0;
    const Screen* screen = f.screen_index && *f.screen_index < f.screens.size()
                               ? &f.screens[*f.screen_index]
                               : nullptr;
    long x = rounded(f.outer.left / s);
    long y = rounded(f.outer.top / s);
    long local_x = 0, local_y = 0, pixel_x = 0, pixel_y = 0;
    if (screen) {
        const Point logical = pixel_to_logical(*screen, f.outer.left, f.outer.top);
        x = logical.x;
        y = logical.y;
        pixel_x = f.outer.left - screen->pixels.left;
        pixel_y = f.outer.top - screen->pixels.top;
        local_x = rounded(pixel_x / screen->scale);
        local_y = rounded(pixel_y / screen->scale);
    }
    std::string controls = "[]";
    if (f.system_menu) {
        controls = "[\"close\"";
        if (f.minimize_box) controls += ",\"minimize\"";
        if (f.maximize_box) controls += ",\"maximize\"";
        controls += "]";
    }
    char text[1280];
    std::snprintf(
        text, sizeof text,
        "{\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%ld,\"outer\":{\"width\":%ld,\"height\":%ld}"
        ","
        "\"fullscreen\":%s,\"minimized\":%s,\"visible\":%s,\"focused\":%s,\"alwaysOnTop\":%s,"
        "\"resizable\":%s,\"clickThrough\":%s,\"level\":\"%.*s\",\"allSpaces\":false,"
        "\"chrome\":{\"frame\":%s,\"windowControls\":%s,\"transparent\":false,\"vibrancy\":null,"
        "\"squareCorners\":%s,\"acceptsFirstMouse\":true},"
        "\"screen\":{\"width\":%ld,\"height\":%ld,\"scale\":%.2f},\"screenId\":%d,"
        "\"local\":{\"x\":%ld,\"y\":%ld},\"pixels\":{\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%"
        "ld}}",
        x, y, rounded(f.client.width / s), rounded(f.client.height / s),
        rounded(f.outer.width() / s), rounded(f.outer.height() / s), boolean(f.fullscreen),
        boolean(f.minimized), boolean(f.visible), boolean(f.focused), boolean(f.always_on_top),
        boolean(f.resizable), boolean(f.click_through), static_cast<int>(f.level.size()),
        f.level.data(), boolean(f.frame), controls.c_str(), boolean(f.square_corners),
        rounded(f.monitor.width() / s), rounded(f.monitor.height() / s), f.monitor_scale,
        screen ? static_cast<int>(*f.screen_index) : 0, local_x, local_y, pixel_x, pixel_y,
        static_cast<long>(f.client.width), static_cast<long>(f.client.height));
    return text;
}

ScreenPoint logical_on(const Screen* screen, Point pixels) {
    if (!screen) return {pixels, 1.0};
    return {pixel_to_logical(*screen, pixels.x, pixels.y), screen->scale};
}

std::string mouse_json(const MouseFacts& f) {
    const Screen* screen = f.screen_index && *f.screen_index < f.screens.size()
                               ? &f.screens[*f.screen_index]
                               : nullptr;
    const ScreenPoint at = logical_on(screen, f.cursor);
    const double s = f.window_scale > 0 ? f.window_scale : 1.0;
    const bool inside = f.client.x >= 0 && f.client.x < f.client_size.width && f.client.y >= 0 &&
                        f.client.y < f.client_size.height;
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"x\":%ld,\"y\":%ld,\"window\":{\"x\":%ld,\"y\":%ld,\"inside\":%s},"
                  "\"screen\":{\"id\":%d,\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%ld,"
                  "\"scale\":%.2f}}",
                  static_cast<long>(at.logical.x), static_cast<long>(at.logical.y),
                  rounded(f.client.x / s), rounded(f.client.y / s), boolean(inside),
                  screen ? static_cast<int>(*f.screen_index) : 0, screen ? long{screen->x} : 0L,
                  screen ? long{screen->y} : 0L, screen ? long{screen->width} : 0L,
                  screen ? long{screen->height} : 0L, at.scale);
    return text;
}

std::string fgscreen_text(std::optional<std::size_t> index) {
    return index ? std::to_string(*index) : "null";
}

} // namespace zelkor::windows
