// Reading a window back through Win32 in tests: what identifies it, its
// rectangles and its styles.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace peer {

// The handle as the stand-in writes it in its reports ("0x" and hex digits).
inline std::string hwnd_text(HWND window) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    return buf;
}

inline std::wstring class_of(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

inline std::wstring caption_of(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

inline SIZE client_size(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

inline RECT window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

inline LONG_PTR style_of(HWND window) {
    return GetWindowLongPtrW(window, GWL_STYLE);
}

inline LONG_PTR ex_style_of(HWND window) {
    return GetWindowLongPtrW(window, GWL_EXSTYLE);
}

} // namespace peer
