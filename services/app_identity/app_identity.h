// The app identity on the system: every browser window carries the app user
// model id with its relaunch values, and a Start-menu shortcut carries the
// same id, so the taskbar groups the windows as one app and toasts are
// attributed to it. UI thread (COM initialised).
#pragma once

#include <windows.h>

#include <string>

#include "host/context.h"
#include "services/app_identity/app_id.h"

namespace zelkor::app_identity {

// The facts that identify the app are its title and the app executable.

// The window's property store gets the app id and the relaunch values. Only
// with an app executable set (ZELKOR_APP_EXE); nothing when the shell offers
// no property store for windows.
void set_window_identity(HWND window, const host::AppFacts& facts);

// The app's shortcut_name(title) + ".lnk" in the Start menu's Programs
// folder, pointing at the app executable (or this launcher without one) and
// carrying the app's id; written again unless the existing one already says
// both.
void ensure_shortcut(const host::AppFacts& facts);

// The shortcut's path, empty when the Start menu folder is unknown.
std::wstring shortcut_path(const std::wstring& name);

} // namespace zelkor::app_identity
