#include "menus/icons/icon_spec.h"

#include <cmath>

namespace zelkor::menu_icons {

IconRequest read_icon_spec(std::string_view spec) {
    if (spec.empty() || spec.starts_with("sf:")) return {};
    constexpr std::string_view kEmoji = "emoji:";
    if (spec.starts_with(kEmoji)) return {IconSource::emoji, spec.substr(kEmoji.size())};
    return {IconSource::file, spec};
}

std::string icon_cache_key(std::string_view spec, bool checked) {
    std::string key(spec);
    if (checked) key += "\n checked";
    return key;
}

std::optional<int> scaled_width(int picture_width, int picture_height, int height) {
    if (picture_height <= 0) return std::nullopt;
    const double width = std::round(static_cast<double>(picture_width) * height / picture_height);
    return width < 1 ? 1 : static_cast<int>(width);
}

CheckBadge check_badge(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float m = 0.62f * h, n = 0.09f * m, d = m - n;
    const float x0 = w - m, y0 = h - m;
    CheckBadge badge;
    badge.rim = {w - m - n, h - m - n, m + n};
    badge.disc = {x0, y0, d};
    badge.pen_width = 0.13f * m;
    badge.stroke[0] = {x0 + 0.27f * d, y0 + 0.52f * d};
    badge.stroke[1] = {x0 + 0.43f * d, y0 + 0.68f * d};
    badge.stroke[2] = {x0 + 0.74f * d, y0 + 0.34f * d};
    return badge;
}

std::uint32_t opaque_argb(std::uint32_t colorref) {
    const std::uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF,
                        b = (colorref >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace zelkor::menu_icons
