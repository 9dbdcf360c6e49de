#include "menus/tray/tray_position.h"

#include <cstdio>

#include "windows/window_query_text.h"

namespace zelkor::tray {

std::string tray_rect_json(const windows::Rect& pixels, const windows::Screen* screen) {
    const windows::ScreenPoint at = windows::logical_on(screen, {pixels.left, pixels.top});
    char text[160];
    std::snprintf(text, sizeof text, "{\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%ld}",
                  static_cast<long>(at.logical.x), static_cast<long>(at.logical.y),
                  static_cast<long>(windows::round_to_int(pixels.width() / at.scale)),
                  static_cast<long>(windows::round_to_int(pixels.height() / at.scale)));
    return text;
}

} // namespace zelkor::tray
