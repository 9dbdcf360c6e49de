// Every window-message, timer and posted-work id the launcher uses, in one
// place so that no two areas pick the same number. The timers run on the
// owner window (the main window, or the host window without one).
#pragma once

#include <windows.h>

namespace zelkor {

// Posted work: the lParam is a UiTask the receiving procedure runs and frees.
inline constexpr UINT kPostedWorkMessage = 0x8003;
// The tray icon's callback message on the owner window.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 2;

inline constexpr UINT_PTR kClipboardPollTimer = 28929;
inline constexpr UINT_PTR kScreensTimer = 28930;
inline constexpr UINT_PTR kDeferredShowTimer = 28931;

} // namespace zelkor
