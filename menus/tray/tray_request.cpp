#include "menus/tray/tray_request.h"

#include "common/utf8.h"

namespace zelkor::tray {

TrayRequest tray_request_from(const std::vector<std::string>& fields) {
    TrayRequest request;
    auto field = [&](std::size_t index) -> const std::string* {
        return index < fields.size() ? &fields[index] : nullptr;
    };
    if (auto* f = field(0)) request.title = *f;
    if (auto* f = field(1)) request.icon = *f;
    if (auto* f = field(2)) request.third_flag = *f != "0";
    if (auto* f = field(3)) request.tooltip = *f;
    if (auto* f = field(4)) request.left_click_sends_click = *f == "1";
    return request;
}

std::wstring cut_units(std::wstring text, std::size_t units) {
    if (text.size() > units) text.resize(units);
    return text;
}

std::wstring tray_tip(const TrayRequest& request, std::string_view app_title) {
    const std::string_view chosen = !request.tooltip.empty() ? std::string_view(request.tooltip)
                                    : !request.title.empty() ? std::string_view(request.title)
                                                             : app_title;
    return cut_units(to_utf16(chosen), kTipUnits);
}

IconChoice icon_choice(std::string_view icon) {
    if (icon.starts_with("emoji:")) return {IconSource::emoji, std::string(icon.substr(6))};
    if (icon.empty() || icon.starts_with("sf:")) return {};
    return {IconSource::file, std::string(icon)};
}

ClickAction click_action(unsigned notification, bool has_menu, bool left_click_sends_click) {
    switch (notification) {
    case kRightButtonUp:
    case kContextMenu:
        return has_menu ? ClickAction::show_menu : ClickAction::send_click;
    case kLeftButtonUp:
        return has_menu && !left_click_sends_click ? ClickAction::show_menu
                                                   : ClickAction::send_click;
    case kBalloonClick:
        return ClickAction::balloon_click;
    default:
        return ClickAction::none;
    }
}

} // namespace zelkor::tray
