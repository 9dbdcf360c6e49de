// Where a page's context menu opens: the click point the browser reports
// (in its own coordinates, scaled by its rasterization scale) moved by the
// browser's bounds in its parent window. Plain code.
#pragma once

#include <optional>

namespace zelkor::context_menus {

struct ClientPoint {
    long x = 0;
    long y = 0;
    bool operator==(const ClientPoint&) const = default;
};

// The browser's own scale when it reports one above 0, else the window's.
double menu_scale(std::optional<double> rasterization_scale, double window_scale);

// The point in the parent window's client area: location x scale, rounded
// half away from zero, plus the bounds' left and top.
ClientPoint menu_point(long location_x, long location_y, double scale, long bounds_left,
                       long bounds_top);

} // namespace zelkor::context_menus
