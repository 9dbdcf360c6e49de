/*
 * Turns the string fields of menu lines into item models, and those models into what a menu
 * displays: item text with its shortcut, role entries and the menus of a bar. Short records are
 * tolerated, because a missing field reads as empty. Later updates are matched by id and written
 * into the stored models in place.
 */
#include "menus/kit/menu_text.h"

#include <array>

#include "menus/kit/key_names.h"

namespace zelkor::menus {
namespace {

// role_entries picks these rows by index and find_role hands out pointers to them, so reordering
// them changes the "standard" block.
constexpr std::array<Role, 6> kRoles{{
    {"undo", "Undo", "Ctrl+Z"},
    {"redo", "Redo", "Ctrl+Y"},
    {"cut", "Cut", "Ctrl+X"},
    {"copy", "Copy", "Ctrl+C"},
    {"paste", "Paste", "Ctrl+V"},
    {"selectAll", "Select All", "Ctrl+A"},
}};

std::string field(std::span<const std::string> fields, std::size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Does not stop at a match, so duplicates and nested items are updated too. With checked "0" and
// enabled empty, the item is unchecked and its disabled flag stays as it was.
void update_list(std::vector<MenuItem>& items, const ItemUpdate& update) {
    for (MenuItem& item : items) {
        if (item.id == update.id) {
            if (!update.label.empty()) item.label = update.label;
            if (!update.checked.empty()) item.checked = update.checked == "1";
            if (!update.enabled.empty()) item.disabled = update.enabled != "1";
        }
        update_list(item.children, update);
    }
}

} // namespace

std::string accelerator_suffix(std::string_view accelerator) {
    if (accelerator.empty()) return {};
    const MenuAccelerator read = read_menu_accelerator(accelerator);
    if (read.key.empty()) return {};
    std::string suffix = "\tCtrl+";
    if (read.alt) suffix += "Alt+";
    if (read.shift) suffix += "Shift+";
    suffix += ascii_upper(read.key[0]);
    // Appends from index 1 to the end: key "delete" with shift gives a tab and
    // "Ctrl+Shift+Delete".
    suffix.append(read.key, 1);
    return suffix;
}

std::string item_text(const MenuItem& item) {
    return (item.label.empty() ? item.id : item.label) + accelerator_suffix(item.accelerator);
}

const Role* find_role(std::string_view name) {
    for (const Role& role : kRoles)
        if (role.name == name) return &role;
    return nullptr;
}

std::vector<const Role*> role_entries(std::string_view name) {
    if (name == "standard")
        return {&kRoles[0], &kRoles[1], nullptr, &kRoles[2], &kRoles[3], &kRoles[4], &kRoles[5]};
    if (const Role* role = find_role(name)) return {role};
    return {};
}

// The results point into `source`, which must outlive them and not be resized. An "edit" menu
// without items does not use up the single Edit slot.
std::vector<BarMenu> bar_menus(const std::vector<TopMenu>& source) {
    std::vector<BarMenu> shown;
    bool edit_taken = false;
    for (const TopMenu& menu : source) {
        if (menu.role.empty()) {
            shown.push_back({menu.title, &menu});
        } else if (menu.role == "edit" && !menu.items.empty() && !edit_taken) {
            edit_taken = true;
            shown.push_back({"Edit", &menu});
        }
    }
    return shown;
}

ItemUpdate item_update_from(std::span<const std::string> fields) {
    return {field(fields, 0), field(fields, 1), field(fields, 2), field(fields, 3)};
}

void update_items(std::vector<TopMenu>& menus, const ItemUpdate& update) {
    for (TopMenu& menu : menus)
        update_list(menu.items, update);
}

MenuItem item_from_fields(std::span<const std::string> fields) {
    MenuItem item;
    item.id = field(fields, 0);
    // Only an absent label becomes the id here; a present but empty one stays empty, and item_text
    // substitutes the id on display.
    item.label = fields.size() > 1 ? fields[1] : item.id;
    item.accelerator = field(fields, 2);
    const std::string flags = field(fields, 3);
    item.checked = flags.find('c') != std::string::npos;
    item.disabled = flags.find('d') != std::string::npos;
    item.icon = field(fields, 4);
    return item;
}

MenuItem submenu_from_fields(std::span<const std::string> fields) {
    MenuItem item;
    item.id = field(fields, 0);
    item.label = fields.size() > 1 ? fields[1] : item.id;
    item.icon = field(fields, 2);
    return item;
}

} // namespace zelkor::menus
