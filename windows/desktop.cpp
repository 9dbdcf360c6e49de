/*
 * Relies on two window rules: an owned window gets no taskbar button by default, and a cloaked
 * window is not drawn though it still counts as visible.
 */
#include "windows/desktop.h"

#include "common/diagnostics.h"
#include "common/dwm_attribute.h"

namespace zelkor::windows {

HWND taskbar_owner_window() {
    // The initializer runs once and its result is kept, so after a failed creation later calls
    // return null without another try.
    static HWND owner = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZelkorTaskbarOwner";
        RegisterClassW(&wc);
        // Lives as long as the process: windows owned by it may appear at any time.
        HWND window = CreateWindowExW(0, L"ZelkorTaskbarOwner", L"", 0, 0, 0, 0, 0, nullptr,
                                      nullptr, wc.hInstance, nullptr);
        if (!window) log_win32_failure(GetLastError(), "creating the taskbar owner window");
        return window;
    }();
    return owner;
}

bool set_cloaked(HWND window, bool cloaked) {
    constexpr DWORD kCloak = 13;
    const BOOL value = cloaked ? TRUE : FALSE;
    return SUCCEEDED(set_dwm_attribute(window, kCloak, value));
}

} // namespace zelkor::windows
