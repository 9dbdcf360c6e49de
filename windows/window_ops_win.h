// WINOP, TITLE and SIZE on Win32: each parsed operation applied to the real
// window with its window rules, plus the geometry helpers other window code
// shares (client size, style bits that keep it, offscreen rescue). UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "windows/window_geometry.h"

namespace zelkor::windows {

// The operation text of "WINOP" (main window) or "WINOP@id".
void apply_window_op(std::string_view id, std::string_view operation);

void set_window_title(std::string_view id, std::string_view text);
// The page box of the window in logical pixels, at the window's scale.
void size_window(std::string_view id, int width, int height);

// Makes the client area exactly `wanted` pixels, keeping the frame.
void set_client_size(HWND window, Size wanted);
// Sets or clears style bits so that the client area keeps its size.
void change_style_bits(HWND window, std::uint32_t bits, bool on);
// Moves a normal window that lies (nearly) off every work area onto the nearest.
void rescue_window(HWND window);

} // namespace zelkor::windows
