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

#include "common/win_handles.h"
#include "host/context.h"
#include "menus/kit/popup_menu.h"
#include "menus/tray/tray_request.h"

namespace zelkor::tray {

// The shell's broadcast that a new notification area exists.
UINT taskbar_created_message();

class TrayIcon {
  public:
    // The facts give the application title, read when a tip needs it.
    explicit TrayIcon(const host::AppFacts& facts);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // A block replaces icon, tooltip, menu and click flag at once; a removal
    // deletes the icon and drops the menu.
    void apply(TrayRequest request);

    // Adds the icon when the shell does not have it: the one a block asked
    // for, else the default application icon with the application title as
    // its tip; a present icon stays as it is.
    void ensure_icon();

    // The notification id a click on the balloon reports ("NOTIFYCLICK <id>").
    void set_last_notification_id(std::string id);

    // A balloon on the icon (NIM_MODIFY with NIF_INFO); the caller cuts the
    // texts to the record's sizes and ensures the icon first.
    void show_balloon(std::wstring_view info, std::wstring_view title, DWORD info_flags);

    // A notification's balloon: the icon first, then the balloon whose click
    // reports the notification's id.
    void show_notification(const host::Balloon& balloon);

    // The icon's callback message; "TaskbarCreated" adds the icon again
    // (answering nothing); nothing for other messages.
    std::optional<LRESULT> on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // At exit: the icon leaves the notification area.
    void remove_at_exit();

    // The icon's rectangle on the screen; nothing while no icon is shown.
    std::optional<RECT> rect() const;

    // The shell has the icon: its last add succeeded.
    bool present() const { return present_; }
    HMENU menu() const { return menu_.get(); }
    HICON icon() const { return icon_; }
    const NOTIFYICONDATAW& record() const { return record_; }

  private:
    void set_wanted(bool wanted);
    NOTIFYICONDATAW& fresh_record(UINT flags);
    void show_icon(HICON icon, const std::wstring& tip);
    void remove_icon();
    void take_icon(const std::string& icon_text);
    std::string app_title() const { return facts_.app_name; }

    const host::AppFacts& facts_;
    bool present_ = false;
    // A block or a balloon asked for the icon and no removal followed; it
    // keeps the app running without windows.
    bool wanted_ = false;
    std::wstring tip_;
    menus::PopupMenu menu_;
    // The default application icon is shared by the system and never destroyed.
    UniqueIcon own_icon_;
    HICON icon_ = nullptr;
    bool left_click_sends_click_ = false;
    std::string last_notification_id_;
    NOTIFYICONDATAW record_{};
};

// Serves the notification seams (balloons and the id their click reports)
// with the icon; the icon outlives the seams' events.
void serve_notifications(host::Seams& seams, TrayIcon& icon);

} // namespace zelkor::tray
