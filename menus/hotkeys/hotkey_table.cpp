#include "menus/hotkeys/hotkey_table.h"

#include <vector>

#include "common/json_text.h"

namespace zelkor::hotkeys {

HotkeyOutcome HotkeyTable::apply(const HotkeyRequest& request, HotkeySystem& system) {
    std::vector<int> stale;
    for (const auto& [id, name] : names_)
        if (name == request.name) stale.push_back(id);
    for (int id : stale) {
        system.unregister_hotkey(id);
        names_.erase(id);
    }

    std::optional<std::string_view> error;
    if (!request.combination.empty()) {
        if (auto keys = system.keys_of(request.combination)) {
            const std::optional<int> id = next_id();
            if (id && system.register_hotkey(*id, keys->hotkey_flags | kNoRepeat, keys->key))
                names_[*id] = request.name;
            else
                error = kSystemRefused;
        } else {
            error = kNeedsOneKey;
        }
    }

    HotkeyOutcome outcome;
    if (error)
        outcome.diagnostic = "zelkor: hotkey \"" + request.combination +
                             "\" not registered: " + std::string(*error) + "\n";
    if (!request.reply_id.empty()) outcome.reply = hotkey_reply(error);
    return outcome;
}

std::optional<int> HotkeyTable::next_id() {
    if (next_id_ <= kLastHotkeyId) return next_id_++;
    for (int tried = 0; tried < kLastHotkeyId; ++tried) {
        const int id = reuse_from_;
        reuse_from_ = id == kLastHotkeyId ? 1 : id + 1;
        if (!names_.contains(id)) return id;
    }
    return std::nullopt;
}

std::optional<std::string> HotkeyTable::name_of(int id) const {
    auto found = names_.find(id);
    if (found == names_.end()) return std::nullopt;
    return found->second;
}

std::string hotkey_reply(std::optional<std::string_view> error) {
    if (!error) return "{\"ok\":true}";
    return "{\"ok\":false,\"error\":" + json_string(*error) + "}";
}

std::string keystroke_reply(bool ok) {
    return std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"trusted\":true}";
}

} // namespace zelkor::hotkeys
