// The GET keys "item:<item id>" and "item@<window id>:<item id>": the address
// and the answer text of a menu item's state, which the menus area reads from
// the kit's item command table. Plain code. UI thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkor::menus {

// "item@" text: window id up to the first ":", item id after it.
struct ItemAddress {
    std::string_view window_id;
    std::string_view item_id;
};
ItemAddress item_address_of(std::string_view text);

struct ItemState {
    std::string label;
    bool checked = false;
    bool enabled = true;
};
std::string item_json(const std::optional<ItemState>& item);

} // namespace zelkor::menus
