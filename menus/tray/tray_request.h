// The tray block as the reader thread builds it, and the tray's plain rules:
// the TRAYBEGIN fields, the tooltip's fallbacks and cut, which image the icon
// text asks for, and what a click on the icon does. Plain code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menus/kit/menu_model.h"

namespace zelkor::tray {

struct TrayRequest {
    std::string title;
    std::string icon;
    bool third_flag = true; // read, without effect on this platform
    std::string tooltip;
    bool left_click_sends_click = false;
    bool remove = false;
    std::vector<menus::MenuItem> items;
};

// TRAYBEGIN's fields (title, icon, flag, tooltip, left-click flag); missing
// ones keep their defaults.
TrayRequest tray_request_from(const std::vector<std::string>& fields);

// The tooltip, else the title, else the application title, in UTF-16 cut to
// 127 units (a pair cut in half keeps its first unit, as the system would).
inline constexpr std::size_t kTipUnits = 127;
std::wstring tray_tip(const TrayRequest& request, std::string_view app_title);
std::wstring cut_units(std::wstring text, std::size_t units);

enum class IconSource { emoji, file, system_default };
struct IconChoice {
    IconSource source = IconSource::system_default;
    std::string text; // the emoji, or the file path
    bool operator==(const IconChoice&) const = default;
};
// "emoji:" and text draws the text; "sf:" names (another platform's symbols)
// and an empty text give the default icon; anything else is an image file.
IconChoice icon_choice(std::string_view icon);

enum class ClickAction { none, show_menu, send_click, balloon_click };
inline constexpr unsigned kLeftButtonUp = 0x202;  // WM_LBUTTONUP
inline constexpr unsigned kRightButtonUp = 0x205; // WM_RBUTTONUP
inline constexpr unsigned kContextMenu = 0x7B;    // WM_CONTEXTMENU
inline constexpr unsigned kBalloonClick = 0x405;  // NIN_BALLOONUSERCLICK
// `notification` is the low word of the callback's lParam.
ClickAction click_action(unsigned notification, bool has_menu, bool left_click_sends_click);

} // namespace zelkor::tray
