// The lines the launcher sends on its own: one lead per kind of event, the
// bytes every such line starts with (the keyword, and a space when more
// follows), declared once in events.def. Senders build their lines from these
// leads, and the protocol document's event table is checked against
// `kSentEvents`, so what is sent, this list and the document cannot drift
// apart. Plain code, any thread.
#pragma once

#include <array>
#include <string_view>

namespace zelkor::wire::events {

#define ZELKOR_EVENT(constant, lead) inline constexpr char constant[] = lead;
#include "wire/events.def"
#include "area_events.inc"
#undef ZELKOR_EVENT

} // namespace zelkor::wire::events

namespace zelkor::wire {

// Every event lead, in the order the protocol document lists them.
inline constexpr auto kSentEvents = std::to_array<std::string_view>({
#define ZELKOR_EVENT(constant, lead) events::constant,
#include "wire/events.def"
#include "area_events.inc"
#undef ZELKOR_EVENT
});

// The event's name as the document writes it: the lead without its space.
constexpr std::string_view event_name(std::string_view lead) {
    return lead.ends_with(' ') ? lead.substr(0, lead.size() - 1) : lead;
}

} // namespace zelkor::wire
