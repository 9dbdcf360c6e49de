// Menu item icons: an icon text ("emoji:" + text, or an image file path)
// drawn as a 32-bit bitmap at the small icon height for MENUITEMINFOW's
// hbmpItem, with a check badge for checked items (an item showing a bitmap
// loses its own check mark). UI thread only.
#pragma once

#include <windows.h>

#include <string_view>

#include "host/context.h"

namespace zelkor::menu_icons {

// Makes render_menu_icon the menus' icon renderer.
void install(host::Context& context);

// The bitmap, or null when the icon text draws nothing. Results, failures
// too, are cached by icon text and check state; past kIconCacheSize the least
// recently used are dropped and their bitmaps deleted, except those an item
// of a live menu still shows.
HBITMAP render_menu_icon(std::string_view spec, bool checked);

} // namespace zelkor::menu_icons
