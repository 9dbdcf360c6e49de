/*
 * Turns the fields of a window-opening request into the values its creation needs. Reading touches
 * only the request; styles and placement are computed from it later, with screens and scale passed
 * in, so no window is required.
 */
#include "windows/winopen_fields.h"

#include "common/file_url.h"
#include "windows/screens.h"
#include "common/text_scan.h"

namespace zelkor::windows {
namespace {

std::string_view field(std::span<const std::string> fields, std::size_t index) {
    return index < fields.size() ? std::string_view(fields[index]) : std::string_view();
}

} // namespace

std::optional<WinOpenRequest> read_winopen(std::span<const std::string> fields) {
    WinOpenRequest r;
    r.id = field(fields, 0);
    if (is_main_id(r.id) || is_every_window_id(r.id)) return std::nullopt;
    r.url = field(fields, 1);
    r.title = field(fields, 2);
    scan_int_x_int(field(fields, 3), r.size.width, r.size.height);
    // The comparison decides what a missing field means. Those tested against "1" or for equality
    // with "0" default to false; the menu bar and show flags, tested for not being "0", default to
    // true.
    r.frame_off = field(fields, 4) == "0";
    r.transparent = field(fields, 6) == "1";
    r.square_corners = field(fields, 8) == "1";
    const std::string_view x = field(fields, 10);
    const std::string_view y = field(fields, 11);
    if (!x.empty() && !y.empty()) r.position = Point{text_atoi(x), text_atoi(y)};
    r.menu_bar = field(fields, 12) != "0";
    r.parent = field(fields, 14);
    r.show = field(fields, 16) != "0";
    return r;
}

std::string start_url(std::string_view url) {
    return zelkor::navigation_url(url);
}

std::string caption_of(const WinOpenRequest& request) {
    return request.title.empty() ? request.id : request.title;
}

WindowStyles winopen_styles(const WinOpenRequest& request) {
    const bool frameless = request.frameless();
    return {
        .style = frameless ? kWsFrameless : kWsOverlappedWindow,
        .ex_style = frameless || request.transparent ? kWsExNoRedirectionBitmap : 0u,
        .adjust_for_frame = !frameless,
        .square_corners = request.square_corners,
    };
}

WinOpenPlacement winopen_placement(const WinOpenRequest& request, double main_scale,
                                   std::span<const Screen> screens) {
    // A given position brings its own screen's scale, and the client size uses that scale too, so
    // size and position agree on the monitor where the window opens.
    WinOpenPlacement p;
    p.scale = main_scale;
    if (request.position) {
        const PixelPoint converted =
            logical_point_to_pixels(screens, request.position->x, request.position->y);
        p.scale = converted.scale;
        p.position = converted.point;
    }
    p.client = to_pixels(request.size, p.scale);
    return p;
}

Point clamp_into_virtual_screen(Point position, int outer_width, VirtualScreen virtual_screen) {
    // Wide arithmetic: positions come from the wire and may sit near the int limits.
    const long long left = virtual_screen.left;
    const long long top = virtual_screen.top;
    const long long width = virtual_screen.width;
    const long long height = virtual_screen.height;
    long long x = position.x;
    long long y = position.y;
    // Example with a screen 1920 wide from 0 and a window 800 wide: x = -800 becomes -740, leaving
    // 60 pixels visible, and x = 1861 becomes 1860.
    if (x + outer_width <= left + 59) x = left + 60 - outer_width;
    if (x >= left + width - 59) x = left + width - 60;
    y = std::max(y, top);
    // With a height of 1080 from 0, y = 1021 becomes 1020, so the top edge keeps 60 pixels above
    // the bottom.
    if (y >= top + height - 59) y = top + height - 60;
    return {static_cast<int>(x), static_cast<int>(y)};
}

std::optional<Size> outer_for_client(Size outer, Size client, Size wanted_client) {
    if (client == wanted_client) return std::nullopt;
    return outer_size_for(outer, client, wanted_client);
}

} // namespace zelkor::windows
