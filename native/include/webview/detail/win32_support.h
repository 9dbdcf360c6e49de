// Small Win32 helpers of the engine host: DPI lookups through user32 exports
// that older systems lack, the process DPI mode, the title-bar theme and
// environment probes. UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "common/system_library.h"

namespace webview::detail {

using zelkor::proc_address;
using zelkor::system_export;

// The window's DPI, or 96 when the system cannot tell.
UINT window_dpi(HWND window);
// Outer size of a window with the given client size, at `dpi`, for its current style.
SIZE frame_size(HWND window, int client_width, int client_height, UINT dpi);
// Client width and height × to / from, integer arithmetic.
SIZE scaled_client_size(HWND window, UINT to, UINT from);

void enable_per_monitor_dpi();
// Scales the caption and frame with the DPI when the window is per-monitor aware.
void enable_non_client_dpi_scaling(HWND window);
// Dark caption when the user's apps theme is dark.
void apply_title_bar_theme(HWND window);

// Whether the variable exists at all (an empty value counts).
bool environment_has(const wchar_t* name);
// The value, or nothing when unset or at least `limit` units long.
std::wstring environment_value(const wchar_t* name, std::size_t limit);

} // namespace webview::detail
