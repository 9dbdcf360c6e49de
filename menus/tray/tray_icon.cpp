#include "menus/tray/tray_icon.h"

#include <shellapi.h>

#include <algorithm>

#include "common/app_theme.h"
#include "common/utf8.h"
#include "common/ui_ids.h"
#include "menus/kit/popup_menu.h"
#include "menus/tray/emoji_icon.h"
#include "tools/icon_images.h"
#include "windows/window_state.h"
#include "wire/events.h"
#include "wire/pipe_transport.h"

namespace zelkor::tray {
namespace {

// Shell_NotifyIconW's record is given as 976 bytes, the size of the full
// NOTIFYICONDATAW on 64-bit Windows.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
constexpr UINT kIconId = 1;

HICON default_icon() {
    return LoadIconW(nullptr, IDI_APPLICATION);
}

void copy_text(wchar_t* into, std::size_t capacity, std::wstring_view text) {
    const std::size_t length = std::min(text.size(), capacity - 1);
    text.copy(into, length);
    into[length] = L'\0';
}

} // namespace

TrayIcon::TrayIcon(const host::AppFacts& facts)
    : facts_(facts), menu_("tray", wire::event_name(wire::events::kTray)) {}

UINT taskbar_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

void TrayIcon::set_wanted(bool wanted) {
    wanted_ = wanted;
    windows::set_tray_icon_shown(wanted);
}

// Cleared, with the icon's identity filled in.
NOTIFYICONDATAW& TrayIcon::fresh_record(UINT flags) {
    record_ = NOTIFYICONDATAW{};
    record_.cbSize = sizeof record_;
    record_.hWnd = windows::owner_window();
    record_.uID = kIconId;
    record_.uFlags = flags;
    return record_;
}

// The icon with its callback, image and tip: modified while the shell has it,
// added otherwise. An add the shell refused (no notification area yet) is
// tried again by the next block, balloon or "TaskbarCreated".
void TrayIcon::show_icon(HICON icon, const std::wstring& tip) {
    tip_ = tip;
    set_wanted(true);
    NOTIFYICONDATAW& record = fresh_record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    record.uCallbackMessage = kTrayCallbackMessage;
    record.hIcon = icon;
    copy_text(record.szTip, std::size(record.szTip), tip);
    if (present_)
        Shell_NotifyIconW(NIM_MODIFY, &record);
    else
        present_ = Shell_NotifyIconW(NIM_ADD, &record) != FALSE;
}

void TrayIcon::remove_icon() {
    remove_at_exit();
    menu_.clear();
}

// The image the block asks for, falling back to the default icon.
void TrayIcon::take_icon(const std::string& icon_text) {
    const IconChoice choice = icon_choice(icon_text);
    UniqueIcon loaded;
    if (choice.source == IconSource::emoji)
        loaded = draw_emoji_icon(choice.text, read_taskbar_theme_light());
    else if (choice.source == IconSource::file)
        loaded = tools::icon_from_image_file(to_utf16(choice.text));
    icon_ = loaded ? loaded.get() : default_icon();
    // The previous image goes here; the shell keeps its own copy until the
    // record below replaces it.
    own_icon_ = std::move(loaded);
}

void TrayIcon::apply(TrayRequest request) {
    if (request.remove) {
        remove_icon();
        return;
    }
    menu_.set(request.items);
    left_click_sends_click_ = request.left_click_sends_click;
    take_icon(request.icon);
    show_icon(icon_, tray_tip(request, app_title()));
}

void TrayIcon::ensure_icon() {
    if (present_) return;
    if (wanted_) {
        show_icon(icon_, tip_);
        return;
    }
    own_icon_.reset();
    icon_ = default_icon();
    show_icon(icon_, cut_units(to_utf16(app_title()), kTipUnits));
}

void TrayIcon::set_last_notification_id(std::string id) {
    last_notification_id_ = std::move(id);
}

void TrayIcon::show_balloon(std::wstring_view info, std::wstring_view title, DWORD info_flags) {
    NOTIFYICONDATAW& record = fresh_record(NIF_INFO);
    copy_text(record.szInfo, std::size(record.szInfo), info);
    copy_text(record.szInfoTitle, std::size(record.szInfoTitle), title);
    record.dwInfoFlags = info_flags;
    Shell_NotifyIconW(NIM_MODIFY, &record);
}

void TrayIcon::show_notification(const host::Balloon& balloon) {
    ensure_icon();
    set_last_notification_id(balloon.notification_id);
    show_balloon(balloon.info, balloon.title, balloon.info_flags);
}

std::optional<LRESULT> TrayIcon::on_message(HWND window, UINT message, WPARAM, LPARAM lparam) {
    if (window != windows::owner_window()) return std::nullopt;
    if (message == taskbar_created_message()) {
        // A new notification area starts empty: the icon goes in again with
        // its image, tip and callback; its menu is ours and stays.
        present_ = false;
        if (wanted_) show_icon(icon_, tip_);
        return std::nullopt;
    }
    if (message != kTrayCallbackMessage) return std::nullopt;
    switch (click_action(LOWORD(lparam), static_cast<bool>(menu_), left_click_sends_click_)) {
    case ClickAction::show_menu:
        menu_.track(windows::owner_window(), std::nullopt);
        break;
    case ClickAction::send_click:
        wire::send_line(wire::events::kTrayclick);
        break;
    case ClickAction::balloon_click:
        wire::send_line(wire::events::kNotifyclick + last_notification_id_);
        break;
    case ClickAction::none:
        break;
    }
    return 0;
}

void TrayIcon::remove_at_exit() {
    if (present_) {
        NOTIFYICONDATAW& record = fresh_record(0);
        Shell_NotifyIconW(NIM_DELETE, &record);
        present_ = false;
    }
    set_wanted(false);
}

std::optional<RECT> TrayIcon::rect() const {
    if (!present_) return std::nullopt;
    NOTIFYICONIDENTIFIER identifier{};
    identifier.cbSize = sizeof identifier;
    identifier.hWnd = windows::owner_window();
    identifier.uID = kIconId;
    RECT rect{};
    if (FAILED(Shell_NotifyIconGetRect(&identifier, &rect))) return std::nullopt;
    return rect;
}

void serve_notifications(host::Seams& seams, TrayIcon& icon) {
    seams.on_balloon([&icon](const host::Balloon& balloon) { icon.show_notification(balloon); });
    seams.on_notification_shown(
        [&icon](const std::string& id) { icon.set_last_notification_id(id); });
}

} // namespace zelkor::tray
