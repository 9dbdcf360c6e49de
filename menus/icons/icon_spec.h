// What a menu icon text asks for, and the geometry of the drawn
// icon: its width at the menu's icon height and the check badge of checked
// items. Plain code; the drawing itself is in menu_icons.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor::menu_icons {

enum class IconSource { none, file, emoji };

struct IconRequest {
    IconSource source = IconSource::none;
    // The file path, or the text to draw after "emoji:" (may be empty).
    std::string_view text;
};

// Empty and "sf:" icon texts draw nothing: symbol icons do not exist here.
IconRequest read_icon_spec(std::string_view spec);

// The cache key: the checked variant is a picture of its own.
std::string icon_cache_key(std::string_view spec, bool checked);

// The width that keeps the picture's aspect ratio at `height`, at least 1;
// none for a picture without height.
std::optional<int> scaled_width(int picture_width, int picture_height, int height);

struct PointF {
    float x = 0;
    float y = 0;
    bool operator==(const PointF&) const = default;
};
struct DiscF {
    float x = 0;
    float y = 0;
    float size = 0;
};

// The badge in the lower right corner of a w x h icon: a disc in the menu's
// background colour as a rim, the highlight disc on it and a check stroke.
struct CheckBadge {
    DiscF rim;
    DiscF disc;
    float pen_width = 0;
    PointF stroke[3];
};
CheckBadge check_badge(int width, int height);

// GetSysColor's 0x00BBGGRR as an opaque 0xFFRRGGBB.
std::uint32_t opaque_argb(std::uint32_t colorref);

} // namespace zelkor::menu_icons
