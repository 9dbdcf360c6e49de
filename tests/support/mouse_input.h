// The mouse as a user moves it: absolute moves and primary-button presses
// through SendInput, and whether a thread is inside the system's move or size
// loop.
#pragma once

#include <windows.h>

namespace peer {

// An absolute move to a pixel of the primary screen. SendInput scales 0..65535
// over the screen by truncating, so the value is rounded up to land exactly.
inline INPUT absolute_move(POINT to) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (to.x * 65536 + width - 1) / width;
    input.mi.dy = (to.y * 65536 + height - 1) / height;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

inline void move_cursor(POINT to) {
    INPUT input = absolute_move(to);
    SendInput(1, &input, sizeof input);
}

// SendInput and GetAsyncKeyState name the physical buttons; with swapped
// buttons (the left-handed setting) the primary one, which pages and the
// system's move loop call "left", is the physical right button.
inline bool buttons_swapped() {
    return GetSystemMetrics(SM_SWAPBUTTON) != 0;
}

// Presses the primary button at `at`, moving there in the same input, for a
// program that checks GetAsyncKeyState once it hears of the press. Wine warps
// the display's pointer after a move, and the window that the pointer enters
// turns that into input of its own; Wine 8 then answers GetAsyncKeyState on
// that window's thread from a copy of the key state taken at that moment, for
// up to 50 ms. A move followed by a separate press lets that copy fall between
// the two and read "up" while the button is held; with one input the warp,
// and every copy it causes, comes after the button went down.
inline void press_at(POINT at) {
    INPUT input = absolute_move(at);
    input.mi.dwFlags |= buttons_swapped() ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
}

inline bool cursor_at(POINT where) {
    POINT at{};
    return GetCursorPos(&at) && at.x == where.x && at.y == where.y;
}

// A physical button: `right` false for the left one.
inline void physical_button(bool right, bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = right ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                             : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    SendInput(1, &input, sizeof input);
}

inline bool physical_button_down(bool right) {
    return (GetAsyncKeyState(right ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0;
}

// The primary button, the one a page's mousedown with button 0 comes from.
inline void left_button(bool down) {
    physical_button(buttons_swapped(), down);
}

inline bool left_button_down() {
    return physical_button_down(buttons_swapped());
}

// Whether `thread` runs a move or size loop now (any process).
inline bool in_move_size_loop(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMOVESIZE);
}

} // namespace peer
