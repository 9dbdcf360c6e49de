// The two window procedures: the main one, installed in front of the engine
// host's window procedure (or on the hidden host window of no-main-window mode),
// which is also the process's message sink for posted work, timers, power and
// settings notices; and the class procedure of "ZelkorSecondary" windows.
// UI thread only.
#pragma once

#include <windows.h>

#include <string>

#include "windows/system_events.h"

namespace zelkor::windows {

inline constexpr UINT_PTR kClipboardPollTimer = 28929;
inline constexpr UINT_PTR kScreensTimer = kScreensTimerId;
inline constexpr UINT_PTR kDeferredShowTimer = kDeferredShowTimerId;
inline constexpr UINT kTrayCallbackMessage = WM_APP + 2;

enum class FocusHint { from_foreground, focused, not_focused };

// Where the procedures hand over to the areas that own the rest of a message.
// Each is optional: an area that is not part of the process leaves it empty.
struct WindowHooks {
    void (*report_state)(HWND window, FocusHint focus) = nullptr; // WINSTATE
    void (*report_geometry)(HWND window) = nullptr;               // WINGEOM
    void (*move_size_notice)(HWND window, UINT message) = nullptr;
    // A menu-bar command: true when an entry of the menu context was found.
    bool (*menu_command)(HWND window, WORD command) = nullptr;
    void (*hotkey)(WPARAM id) = nullptr;
    void (*tray_callback)(WPARAM wparam, LPARAM lparam) = nullptr;
    void (*clipboard_poll)(HWND owner) = nullptr;
    bool (*tray_icon_shown)() = nullptr;
    // Destruction of a secondary window: its menus, then the per-window tables.
    void (*release_menus)(const std::string& id, HWND window) = nullptr;
    void (*purge_tables)(const std::string& id) = nullptr;
};
WindowHooks& window_hooks();

void report_state(HWND window, FocusHint focus);

// Installs the main procedure on `window`, keeping the current one for the rest.
void install_main_window_proc(HWND window);

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
LRESULT CALLBACK secondary_window_proc(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept;

} // namespace zelkor::windows
