// Pixel and logical geometry shared by the window registry, the screen list and
// the window operations: rectangles, points, sizes and the rounding rules. Plain
// code; the platform side copies RECT and POINT values in and out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zelkor::windows {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Edges as RECT has them: right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Rounds half away from zero and saturates, so far-off coordinates cannot wrap.
inline int round_to_int(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::lround(std::clamp(value, lo, hi)));
}

inline int saturate_to_int(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// The outer size that gives a window the wanted client size, keeping its frame
// difference; sums saturate, so a huge wanted size cannot wrap.
inline Size outer_size_for(Size outer, Size client, Size wanted_client) {
    auto side = [](int o, int c, int w) {
        return saturate_to_int(static_cast<long long>(o) - c + w);
    };
    return {side(outer.width, client.width, wanted_client.width),
            side(outer.height, client.height, wanted_client.height)};
}

// Scale of a DPI value: DPI / 96, and 1 when the DPI is unknown (0).
inline double scale_from_dpi(unsigned dpi) {
    return dpi == 0 ? 1.0 : dpi / 96.0;
}

inline unsigned dpi_from_scale(double scale) {
    return static_cast<unsigned>(std::max(0, round_to_int(scale * 96.0)));
}

// A logical length in pixels at a scale.
inline int to_pixels(int logical, double scale) {
    return round_to_int(logical * scale);
}

inline Size to_pixels(Size logical, double scale) {
    return {to_pixels(logical.width, scale), to_pixels(logical.height, scale)};
}

} // namespace zelkor::windows
