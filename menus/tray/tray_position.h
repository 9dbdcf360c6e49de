// The answer text of GET "traypos": the tray icon's pixel rectangle in
// logical coordinates on its screen. Plain code; the platform side reads the
// rectangle and the screens (tray_area.cpp). UI thread.
#pragma once

#include <string>

#include "windows/screens.h"
#include "windows/window_geometry.h"

namespace zelkor::tray {

// Scale 1 without a screen.
std::string tray_rect_json(const windows::Rect& pixels, const windows::Screen* screen);

} // namespace zelkor::tray
