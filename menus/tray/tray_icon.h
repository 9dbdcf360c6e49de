// The one notification-area icon (uID 1 on the owner window) and its menu:
// applying a tray block, removing it, the callbacks it sends to the owner
// window, and the balloon that notifications show through it. One
// NOTIFYICONDATAW record serves every call. UI thread only.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/context.h"
#include "menus/tray/tray_request.h"

namespace zelkor::tray {

// The context whose facts the tray reads (application title) and keeps true
// (tray icon shown); the tray area sets it when it installs.
void set_tray_context(host::Context& context);

// A block replaces icon, tooltip, menu and click flag at once; a removal
// deletes the icon and drops the menu.
void apply(TrayRequest request);

// Adds the icon with the default application icon and the application title
// as its tip when it is not present; a present icon stays as it is.
void ensure_icon();

// The notification id a click on the balloon reports ("NOTIFYCLICK <id>").
void set_last_notification_id(std::string id);

// A balloon on the icon (NIM_MODIFY with NIF_INFO); the caller cuts the texts
// to the record's sizes and ensures the icon first.
void show_balloon(std::wstring_view info, std::wstring_view title, DWORD info_flags);

// The icon's callback message; nothing for other messages.
std::optional<LRESULT> on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// At exit: the icon leaves the notification area.
void remove_at_exit();

// The icon's rectangle on the screen; nothing while no icon is shown.
std::optional<RECT> icon_rect();

// For tests: the current state.
bool icon_present();
HMENU tray_menu();
HICON current_icon();
const NOTIFYICONDATAW& icon_record();

} // namespace zelkor::tray
