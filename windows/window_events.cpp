/*
 * Writes a window's state as JSON and turns it into a WINSTATE line only when it differs from the
 * last one for that id.
 */
#include "windows/window_events.h"

#include "windows/window_registry.h"
#include "wire/events.h"

namespace zelkor::windows {
namespace {

const char* flag(bool on) {
    return on ? "true" : "false";
}

} // namespace

std::string window_state_json(const WindowStateFacts& facts) {
    std::string json = "{\"fullscreen\":";
    json += flag(facts.fullscreen);
    json += ",\"maximized\":";
    json += flag(!facts.fullscreen && facts.zoomed);
    json += ",\"minimized\":";
    json += flag(facts.iconic);
    json += ",\"focused\":";
    json += flag(facts.focused);
    json += ",\"screenId\":";
    json += std::to_string(facts.screen);
    json += '}';
    return json;
}

std::string LastStates::state_line(const std::string& id, const std::string& json) {
    if (id.empty()) return {};
    // A new id is stored and sent in one lookup; a known one is sent only if its text changed.
    auto [entry, added] = last_.try_emplace(id, json);
    if (!added) {
        if (entry->second == json) return {};
        entry->second = json;
    }
    return wire::events::kWinstate + id + " " + json;
}

void LastStates::purge(std::string_view id) {
    if (is_main_id(id)) return;
    // std::less<> allows the lookup by string_view without building a string.
    if (auto entry = last_.find(id); entry != last_.end()) last_.erase(entry);
}

} // namespace zelkor::windows
