// Screens and DPI on Win32: the window and monitor scales, the monitor
// enumeration into the plain screen list, the conversions that need it, and
// the "screens" JSON with the display configuration's names. UI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "windows/screens.h"

namespace zelkor::windows {

// GetDpiForWindow of the window (the owner window when none) / 96; 1 when unknown.
double window_scale(HWND window);
// GetDpiForMonitor effective DPI / 96; 1 when unknown.
double monitor_scale(HMONITOR monitor);

std::vector<Screen> enumerate_screens();

Rect rect_of(const RECT& r);
RECT win_rect(const Rect& r);

// The logical point in pixels on its nearest screen, with that screen's scale.
PixelPoint logical_point_to_pixels_now(double x, double y);

// The answer of the "screens" query.
std::string screens_json_now();

} // namespace zelkor::windows
