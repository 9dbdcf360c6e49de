// The tray's emoji icon: the text drawn with GDI+ at 32 x 32 in "Segoe UI
// Emoji", black on a light taskbar and white on a dark one. UI thread.
#pragma once

#include <string_view>

#include "common/win_handles.h"

namespace zelkor::tray {

// None when GDI+ cannot start, the font is missing or drawing fails.
UniqueIcon draw_emoji_icon(std::string_view text, bool light_taskbar);

} // namespace zelkor::tray
