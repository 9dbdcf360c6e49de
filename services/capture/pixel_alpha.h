// What a saved bitmap's alpha bytes mean: a thumbnail's are premultiplied
// alpha, a screen copy's are whatever the display left there. Standard C++
// only; any thread.
#pragma once

#include <cstdint>
#include <span>

namespace zelkor::capture {

// 0xAARRGGBB pixels, premultiplied, made straight as a PNG keeps them. A colour
// above its alpha (not premultiplied after all) is clamped to full. Bitmaps
// where every alpha is 0 were drawn without alpha and are taken as opaque.
void straighten_premultiplied(std::span<std::uint32_t> pixels);

// Every pixel made fully opaque, its colour kept.
void make_opaque(std::span<std::uint32_t> pixels);

} // namespace zelkor::capture
