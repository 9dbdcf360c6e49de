/*
 * Puts a procedure in front of the owner window's own one to handle posted wire work, the
 * deferred-show timer and the closing of the hidden host window. Other messages go on to the
 * procedure saved in the shared host state.
 */
#include "launcher/main_window_proc.h"

#include "launcher/host_state.h"
#include "wire/dispatcher.h"

namespace zelkor::launcher {

void install_main_window_proc(HWND window) {
    // Install once per window: a second call would save this procedure as its own predecessor, and
    // forwarding would recurse without end.
    host().previous_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&main_window_proc)));
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    host_state& state = host();
    try {
        switch (message) {
        case wire::kDispatchMessage:
            wire::run_posted(message, wparam, lparam);
            return 0;
        case WM_TIMER:
            if (wparam == kDeferredShowTimer) {
                // Win32 timers repeat, so it is killed on its first tick.
                KillTimer(window, kDeferredShowTimer);
                if (state.deferred_show) {
                    state.deferred_show = false;
                    ShowWindow(window, SW_SHOW);
                    SetForegroundWindow(window);
                }
                return 0;
            }
            break;
        case WM_CLOSE:
            // The hidden host window lives as long as the process.
            if (state.no_main_window) return 0;
            break;
        }
    } catch (...) {
        // The function is noexcept, so an escaping exception would end the process; the message
        // counts as handled instead.
        return 0;
    }
    return state.previous_proc ? CallWindowProcW(state.previous_proc, window, message, wparam, lparam)
                               : DefWindowProcW(window, message, wparam, lparam);
}

} // namespace zelkor::launcher
