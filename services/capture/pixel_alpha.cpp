#include "services/capture/pixel_alpha.h"

#include <algorithm>

namespace zelkor::capture {
namespace {

std::uint32_t straight_channel(std::uint32_t pixel, int shift, std::uint32_t alpha) {
    const std::uint32_t colour = (pixel >> shift) & 0xffu;
    return std::min<std::uint32_t>(255u, (colour * 255u + alpha / 2) / alpha) << shift;
}

} // namespace

void straighten_premultiplied(std::span<std::uint32_t> pixels) {
    if (std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24 == 0; })) {
        make_opaque(pixels);
        return;
    }
    for (std::uint32_t& pixel : pixels) {
        const std::uint32_t alpha = pixel >> 24;
        if (alpha == 0)
            pixel = 0;
        else if (alpha != 255)
            pixel = alpha << 24 | straight_channel(pixel, 16, alpha) |
                    straight_channel(pixel, 8, alpha) | straight_channel(pixel, 0, alpha);
    }
}

void make_opaque(std::span<std::uint32_t> pixels) {
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xff000000u;
}

} // namespace zelkor::capture
