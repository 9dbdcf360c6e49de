// The app identity on the system: every browser window carries the app user
// model id with its relaunch values, and a Start-menu shortcut carries the
// same id, so the taskbar groups the windows as one app and toasts are
// attributed to it. UI thread (COM initialised).
#pragma once

#include <windows.h>

#include <string>

#include "host/context.h"
#include "services/taskbar/app_id.h"

namespace zelkor::taskbar {

// The context whose facts (application title, app executable) identify the app;
// the taskbar area sets it when it installs.
void set_identity_context(host::Context& context);

// The window's property store gets the app id and the relaunch values. Only
// with an app executable set (ZELKOR_APP_EXE); nothing when the shell offers
// no property store for windows.
void set_window_identity(HWND window);

// "<name>.lnk" in the Start menu's Programs folder, pointing at the app
// executable (or this launcher without one) and carrying `app_id`; written
// again unless the existing one already says both.
void ensure_shortcut(const std::wstring& app_id, const std::wstring& name);

// The shortcut's path, empty when the Start menu folder is unknown.
std::wstring shortcut_path(const std::wstring& name);

} // namespace zelkor::taskbar
