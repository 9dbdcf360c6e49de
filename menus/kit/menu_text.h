// The texts and rules of built menus that need no Win32: the accelerator
// suffix shown after a tab, the role entries and their shortcuts, which top
// menus a bar shows, and MENUUPD's changes to the stored models. Plain code.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "menus/kit/menu_model.h"

namespace zelkor::menus {

// "\tCtrl+[Alt+][Shift+]<Key>" for an accelerator, "" when it names no key.
// Ctrl is always shown: the page only delivers Ctrl accelerators.
std::string accelerator_suffix(std::string_view accelerator);

// The text of a leaf: its label (or id) and the suffix.
std::string item_text(const MenuItem& item);

struct Role {
    std::string_view name;
    std::string_view label;
    std::string_view shortcut; // read by the key-combination reader
};

// The role named, or nothing for an unknown name (names are case-sensitive).
const Role* find_role(std::string_view name);
// What a role item adds: one role, the seven entries of "standard" (a null
// entry stands for its separator), or nothing.
std::vector<const Role*> role_entries(std::string_view name);

// A top menu the bar shows, with the title it shows.
struct BarMenu {
    std::string title;
    const TopMenu* menu;
};
// Ordinary menus as titled; the first "edit" role menu with items as "Edit";
// every other role menu skipped.
std::vector<BarMenu> bar_menus(const std::vector<TopMenu>& source);

// One MENUUPD request: empty fields change nothing.
struct ItemUpdate {
    std::string id;
    std::string label;
    std::string checked; // "1" checks, anything else not empty unchecks
    std::string enabled; // "1" enables, anything else not empty disables
};
ItemUpdate item_update_from(std::span<const std::string> fields);

// Applies the update to every item with the id, at any depth, submenus too.
void update_items(std::vector<TopMenu>& menus, const ItemUpdate& update);

// Item records from the fields of "ITEM " and "SUB " lines.
MenuItem item_from_fields(std::span<const std::string> fields);
MenuItem submenu_from_fields(std::span<const std::string> fields);

} // namespace zelkor::menus
