// The menu tree the runtime describes in its menu, tray and context-menu
// blocks. Plain records; a node owns its children.
#pragma once

#include <string>
#include <vector>

namespace zelkor::menus {

struct MenuItem {
    std::string id;          // echoed in events; may be empty
    std::string label;       // the id when the item line gives none
    std::string accelerator; // modifier names and a key joined by "+"
    std::string icon;        // icon text ("emoji:", a file path, "sf:"), rendered by the icon seam
    std::string role;        // role items only
    bool separator = false;
    bool checked = false;
    bool disabled = false;
    std::vector<MenuItem> children; // non-empty makes the node a submenu

    bool operator==(const MenuItem&) const = default;
};

// One top-level menu of a menu bar.
struct TopMenu {
    std::string title;
    std::vector<MenuItem> items;
    std::string role; // "" for an ordinary menu

    bool operator==(const TopMenu&) const = default;
};

} // namespace zelkor::menus
