#include "menus/tray/tray_icon.h"

#include <shellapi.h>

#include <algorithm>

#include "common/app_theme.h"
#include "common/menu_owners.h"
#include "common/utf8.h"
#include "common/ui_ids.h"
#include "menus/kit/menu_operations.h"
#include "services/os/app_icon.h"
#include "menus/tray/emoji_icon.h"
#include "windows/window_state.h"
#include "wire/events.h"
#include "wire/pipe_transport.h"

namespace zelkor::tray {
namespace {

// Shell_NotifyIconW's record is given as 976 bytes, the size of the full
// NOTIFYICONDATAW on 64-bit Windows.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
constexpr UINT kIconId = 1;

struct TrayState {
    host::Context* context = nullptr;
    bool present = false;
    UniqueMenu menu;
    // The default application icon is shared by the system and never destroyed.
    UniqueIcon own_icon;
    HICON icon = nullptr;
    bool left_click_sends_click = false;
    std::string last_notification_id;
    NOTIFYICONDATAW record{};
};

TrayState& state() {
    static TrayState tray;
    return tray;
}

HICON default_icon() {
    return LoadIconW(nullptr, IDI_APPLICATION);
}

std::string app_title() {
    return state().context ? state().context->facts.app_name : std::string("zelkor");
}

void set_present(bool present) {
    state().present = present;
    windows::set_tray_icon_shown(present);
}

// Cleared, with the icon's identity filled in.
NOTIFYICONDATAW& fresh_record(UINT flags) {
    NOTIFYICONDATAW& record = state().record;
    record = NOTIFYICONDATAW{};
    record.cbSize = sizeof record;
    record.hWnd = windows::owner_window();
    record.uID = kIconId;
    record.uFlags = flags;
    return record;
}

void copy_text(wchar_t* into, std::size_t capacity, std::wstring_view text) {
    const std::size_t length = std::min(text.size(), capacity - 1);
    text.copy(into, length);
    into[length] = L'\0';
}

// The icon with its callback, image and tip; added the first time, modified after.
void show_icon(HICON icon, const std::wstring& tip) {
    NOTIFYICONDATAW& record = fresh_record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    record.uCallbackMessage = kTrayCallbackMessage;
    record.hIcon = icon;
    copy_text(record.szTip, std::size(record.szTip), tip);
    // A failed add still counts: the next block modifies.
    Shell_NotifyIconW(state().present ? NIM_MODIFY : NIM_ADD, &record);
    set_present(true);
}

void drop_menu() {
    menus::drop_commands("tray", nullptr);
    state().menu.reset();
}

void remove_icon() {
    if (state().present) {
        NOTIFYICONDATAW& record = fresh_record(0);
        Shell_NotifyIconW(NIM_DELETE, &record);
        set_present(false);
    }
    drop_menu();
}

// The image the block asks for, falling back to the default icon.
void take_icon(const std::string& icon_text) {
    TrayState& tray = state();
    const IconChoice choice = icon_choice(icon_text);
    UniqueIcon loaded;
    if (choice.source == IconSource::emoji)
        loaded = draw_emoji_icon(choice.text, read_taskbar_theme_light());
    else if (choice.source == IconSource::file)
        loaded = services::icon_from_image_file(to_utf16(choice.text));
    tray.icon = loaded ? loaded.get() : default_icon();
    // The previous image goes here; the shell keeps its own copy until the
    // record below replaces it.
    tray.own_icon = std::move(loaded);
}

} // namespace

void set_tray_context(host::Context& context) {
    state().context = &context;
}

void apply(TrayRequest request) {
    if (request.remove) {
        remove_icon();
        return;
    }
    TrayState& tray = state();
    drop_menu();
    if (!request.items.empty()) {
        tray.menu.reset(CreatePopupMenu());
        if (tray.menu) menus::fill_popup(tray.menu.get(), request.items, "tray", nullptr);
    }
    tray.left_click_sends_click = request.left_click_sends_click;
    take_icon(request.icon);
    show_icon(tray.icon, tray_tip(request, app_title()));
}

void ensure_icon() {
    TrayState& tray = state();
    if (tray.present) return;
    tray.own_icon.reset();
    tray.icon = default_icon();
    show_icon(tray.icon, cut_units(to_utf16(app_title()), kTipUnits));
}

void set_last_notification_id(std::string id) {
    state().last_notification_id = std::move(id);
}

void show_balloon(std::wstring_view info, std::wstring_view title, DWORD info_flags) {
    NOTIFYICONDATAW& record = fresh_record(NIF_INFO);
    copy_text(record.szInfo, std::size(record.szInfo), info);
    copy_text(record.szInfoTitle, std::size(record.szInfoTitle), title);
    record.dwInfoFlags = info_flags;
    Shell_NotifyIconW(NIM_MODIFY, &record);
}

std::optional<LRESULT> on_message(HWND window, UINT message, WPARAM, LPARAM lparam) {
    if (message != kTrayCallbackMessage || window != windows::owner_window()) return std::nullopt;
    TrayState& tray = state();
    switch (
        click_action(LOWORD(lparam), static_cast<bool>(tray.menu), tray.left_click_sends_click)) {
    case ClickAction::show_menu:
        menus::track_popup(tray.menu.get(), wire::event_name(wire::events::kTray), std::nullopt);
        break;
    case ClickAction::send_click:
        wire::send_line(wire::events::kTrayclick);
        break;
    case ClickAction::balloon_click:
        wire::send_line(wire::events::kNotifyclick + tray.last_notification_id);
        break;
    case ClickAction::none:
        break;
    }
    return 0;
}

void remove_at_exit() {
    if (!state().present) return;
    NOTIFYICONDATAW& record = fresh_record(0);
    Shell_NotifyIconW(NIM_DELETE, &record);
    set_present(false);
}

bool icon_present() {
    return state().present;
}
HMENU tray_menu() {
    return state().menu.get();
}
HICON current_icon() {
    return state().icon;
}
const NOTIFYICONDATAW& icon_record() {
    return state().record;
}

std::optional<RECT> icon_rect() {
    if (!state().present) return std::nullopt;
    NOTIFYICONIDENTIFIER identifier{};
    identifier.cbSize = sizeof identifier;
    identifier.hWnd = windows::owner_window();
    identifier.uID = kIconId;
    RECT rect{};
    if (FAILED(Shell_NotifyIconGetRect(&identifier, &rect))) return std::nullopt;
    return rect;
}

} // namespace zelkor::tray
