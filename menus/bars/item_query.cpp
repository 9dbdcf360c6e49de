#include "menus/bars/item_query.h"

#include "common/json_text.h"

namespace zelkor::menus {
namespace {

const char* boolean(bool value) {
    return value ? "true" : "false";
}

} // namespace

ItemAddress item_address_of(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {text, {}};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

std::string item_json(const std::optional<ItemState>& item) {
    if (!item) return "{\"exists\":false}";
    return "{\"exists\":true,\"label\":" + json_string(item->label) +
           ",\"checked\":" + boolean(item->checked) + ",\"enabled\":" + boolean(item->enabled) +
           "}";
}

} // namespace zelkor::menus
