#include "menus/context/menu_point.h"

#include <cmath>

namespace zelkor::context_menus {

double menu_scale(std::optional<double> rasterization_scale, double window_scale) {
    return rasterization_scale && *rasterization_scale > 0 ? *rasterization_scale : window_scale;
}

ClientPoint menu_point(long location_x, long location_y, double scale, long bounds_left,
                       long bounds_top) {
    return {std::lround(static_cast<double>(location_x) * scale) + bounds_left,
            std::lround(static_cast<double>(location_y) * scale) + bounds_top};
}

} // namespace zelkor::context_menus
