// The lines the launcher sends on its own: one lead per kind of event, the
// bytes every such line starts with (the keyword, and a space when more
// follows). Senders build their lines from these leads, and the protocol
// document's event table is checked against `kSentEvents`, so what is sent,
// this list and the document cannot drift apart. Plain code, any thread.
#pragma once

#include <array>
#include <string_view>

namespace zelkor::wire::events {

// Each is named after its event (lower case, a space as "_"); the document
// test finds the senders by these names.
inline constexpr char hello[] = "HELLO ";
inline constexpr char got[] = "GOT ";
inline constexpr char call[] = "CALL ";
inline constexpr char winclosed[] = "WINCLOSED ";
inline constexpr char winstate[] = "WINSTATE ";
inline constexpr char wingeom[] = "WINGEOM ";
inline constexpr char sys_theme[] = "SYS theme ";
inline constexpr char sys_screens[] = "SYS screens";
inline constexpr char sys_sleep[] = "SYS sleep";
inline constexpr char sys_wake[] = "SYS wake";
inline constexpr char navq[] = "NAVQ ";
inline constexpr char nav[] = "NAV ";

} // namespace zelkor::wire::events

namespace zelkor::wire {

// Every event lead, in the order the protocol document lists them.
inline constexpr auto kSentEvents = std::to_array<std::string_view>({
    events::hello,
    events::got,
    events::call,
    events::winclosed,
    events::winstate,
    events::wingeom,
    events::sys_theme,
    events::sys_screens,
    events::sys_sleep,
    events::sys_wake,
    events::navq,
    events::nav,
});

// The event's name as the document writes it: the lead without its space.
constexpr std::string_view event_name(std::string_view lead) {
    return lead.ends_with(' ') ? lead.substr(0, lead.size() - 1) : lead;
}

} // namespace zelkor::wire
