// The command table shared by menu bars, the tray menu and context menus: one
// entry per clickable Win32 item, by command id, plus an index by item id that
// holds many entries per id (one item can be live in several menus at once).
// Plain code: the menu and window handles are template parameters. UI thread
// only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::menus {

inline constexpr std::uint32_t kFirstCommandId = 1000;
// WM_COMMAND carries the low 16 bits of an id.
inline constexpr std::uint32_t kLastCommandId = 0xFFFF;

template <class Menu, class Window> struct MenuCommand {
    std::uint32_t command_id = 0;
    Menu menu{};
    std::string item_id;      // "" for role entries
    std::string label;        // label, or the id; the role's label for role entries
    std::string context_word; // "menu", "tray" or "ctx"
    bool checked = false;
    bool enabled = true;
    std::string key; // key part of the accelerator
    bool alt = false;
    bool shift = false;
    Window window{}; // the menu bar's window; none for tray and context menus
    std::string role;
    std::string icon; // re-rendered when the check state changes
};

template <class Menu, class Window> class CommandTable {
  public:
    using Command = MenuCommand<Menu, Window>;

    // Enters the entry under the next command id, which it is given; role
    // entries and empty item ids stay out of the item index. Ids count up
    // from 1000 and are not reused while the counter lasts; a menu item's id
    // must fit WM_COMMAND's 16 bits, so once the counter has passed 65535 the
    // next id from 1000 up that is not in the table is taken. Nothing when
    // every id is taken.
    Command* add(Command command) {
        const auto id = next_id();
        if (!id) return nullptr;
        command.command_id = *id;
        auto [it, inserted] = commands_.emplace(*id, std::move(command));
        if (it->second.role.empty() && !it->second.item_id.empty())
            index_.emplace(it->second.item_id, *id);
        return &it->second;
    }

    Command* find(std::uint32_t command_id) {
        auto it = commands_.find(command_id);
        return it == commands_.end() ? nullptr : &it->second;
    }

    // Removes every entry of the context word and, when given, the window.
    void drop(std::string_view context_word, std::optional<Window> window) {
        for (auto it = commands_.begin(); it != commands_.end();) {
            const Command& c = it->second;
            if (c.context_word == context_word && (!window || c.window == *window)) {
                unindex(c);
                it = commands_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Removes every entry whose Win32 item is in one of the menus (a popup
    // menu and its submenus), whatever its context word.
    void drop_in_menus(const std::vector<Menu>& menus) {
        for (auto it = commands_.begin(); it != commands_.end();) {
            if (std::find(menus.begin(), menus.end(), it->second.menu) != menus.end()) {
                unindex(it->second);
                it = commands_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Every indexed entry of the item id; with a window, only that window's.
    std::vector<Command*> entries_of(std::string_view item_id, std::optional<Window> window) {
        std::vector<Command*> found;
        auto [first, last] = index_.equal_range(std::string(item_id));
        for (auto it = first; it != last; ++it) {
            Command* c = find(it->second);
            if (c && (!window || c->window == *window)) found.push_back(c);
        }
        return found;
    }

    // The menu-bar entry of the window whose one-character key, lower-cased,
    // is `key` and whose Alt and Shift are the pressed ones: the first in
    // ascending command id.
    Command* accelerator_match(const Window& window, char key, bool alt, bool shift) {
        for (auto& [id, c] : commands_) {
            if (c.context_word != "menu" || !(c.window == window) || c.key.size() != 1) continue;
            if (c.alt != alt || c.shift != shift) continue;
            if (lower(c.key[0]) == lower(key)) return &c;
        }
        return nullptr;
    }

    std::size_t size() const { return commands_.size(); }
    std::size_t indexed() const { return index_.size(); }

    // For tests of the id rules: where the counter stands.
    void set_next_id(std::uint32_t next) { next_ = next; }

  private:
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

    std::optional<std::uint32_t> next_id() {
        if (next_ <= kLastCommandId) return next_++;
        const std::uint32_t span = kLastCommandId - kFirstCommandId + 1;
        if (commands_.size() >= span) return std::nullopt;
        for (std::uint32_t tried = 0; tried < span; ++tried) {
            const std::uint32_t id = reuse_from_;
            reuse_from_ = id == kLastCommandId ? kFirstCommandId : id + 1;
            if (!commands_.contains(id)) return id;
        }
        return std::nullopt;
    }

    void unindex(const Command& c) {
        auto [first, last] = index_.equal_range(c.item_id);
        for (auto it = first; it != last; ++it)
            if (it->second == c.command_id) {
                index_.erase(it);
                return;
            }
    }

    std::map<std::uint32_t, Command> commands_;
    std::multimap<std::string, std::uint32_t, std::less<>> index_;
    std::uint32_t next_ = kFirstCommandId;
    std::uint32_t reuse_from_ = kFirstCommandId;
};

} // namespace zelkor::menus
