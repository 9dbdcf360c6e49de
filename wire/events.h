// The lines the launcher sends on its own: one lead per kind of event, the
// bytes every such line starts with (the keyword, and a space when more
// follows). Senders build their lines from these leads, and the protocol
// document's event table is checked against `kSentEvents`, so what is sent,
// this list and the document cannot drift apart. Plain code, any thread.
#pragma once

#include <array>
#include <string_view>

namespace zelkor::wire::events {

// Each is named after its event: "k", then each word of the event with its
// first letter upper case and the rest lower case; the document test finds the
// senders by these names.
inline constexpr char kHello[] = "HELLO ";
inline constexpr char kGot[] = "GOT ";
inline constexpr char kCall[] = "CALL ";
inline constexpr char kWinclosed[] = "WINCLOSED ";
inline constexpr char kWinstate[] = "WINSTATE ";
inline constexpr char kWingeom[] = "WINGEOM ";
inline constexpr char kSysTheme[] = "SYS theme ";
inline constexpr char kSysScreens[] = "SYS screens";
inline constexpr char kSysSleep[] = "SYS sleep";
inline constexpr char kSysWake[] = "SYS wake";
inline constexpr char kNavq[] = "NAVQ ";
inline constexpr char kNav[] = "NAV ";
inline constexpr char kPopupq[] = "POPUPQ ";
inline constexpr char kPopup[] = "POPUP ";
inline constexpr char kMenu[] = "MENU ";
inline constexpr char kDownload[] = "DOWNLOAD ";
inline constexpr char kClipchange[] = "CLIPCHANGE ";
inline constexpr char kCtx[] = "CTX ";
inline constexpr char kTrayclick[] = "TRAYCLICK";
inline constexpr char kTray[] = "TRAY ";
inline constexpr char kNotifyclick[] = "NOTIFYCLICK ";
inline constexpr char kNotifyaction[] = "NOTIFYACTION ";
inline constexpr char kAudiotap[] = "AUDIOTAP ";
inline constexpr char kHotkey[] = "HOTKEY ";
inline constexpr char kDrop[] = "DROP ";

} // namespace zelkor::wire::events

namespace zelkor::wire {

// Every event lead, in the order the protocol document lists them; one a line.
// clang-format off
inline constexpr auto kSentEvents = std::to_array<std::string_view>({
    events::kHello,       events::kGot,     events::kCall,      events::kWinclosed,
    events::kWinstate,    events::kWingeom, events::kSysTheme,  events::kSysScreens,
    events::kSysSleep,    events::kSysWake, events::kNavq,      events::kNav,
    events::kPopupq,      events::kPopup,   events::kMenu,      events::kDownload,
    events::kClipchange,  events::kCtx,     events::kTrayclick, events::kTray,
    events::kNotifyclick,
    events::kNotifyaction,
    events::kAudiotap,
    events::kHotkey,
    events::kDrop,
});
// clang-format on

// The event's name as the document writes it: the lead without its space.
constexpr std::string_view event_name(std::string_view lead) {
    return lead.ends_with(' ') ? lead.substr(0, lead.size() - 1) : lead;
}

} // namespace zelkor::wire
