// Emoji and text drawn for menu icons with Direct2D and DirectWrite, both
// loaded at run time on first use (a system without them draws no emoji).
// UI thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "common/win_handles.h"
#include "tools/icon_images.h"

namespace zelkor::menu_icons {

// A GDI+ bitmap over the pixels of a DIB section; the DIB outlives it.
struct EmojiPicture {
    UniqueGdiObject dib;
    tools::UniqueGdipImage bitmap;
};

// `text` in the colour-font-enabled "Segoe UI Emoji" at 0.8 x size, centred
// on a transparent size x size square in the menu text colour; none when
// either factory is missing or any step fails.
std::optional<EmojiPicture> draw_emoji(std::wstring_view text, int size);

// A top-down 32-bit DIB section; `bits` gets its pixels.
UniqueGdiObject top_down_dib(int width, int height, void** bits);

} // namespace zelkor::menu_icons
