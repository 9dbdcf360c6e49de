#include "menus/bars/item_query.h"

#include <gtest/gtest.h>

namespace zelkor::menus {
namespace {

TEST(QueryItem, AddressSplitsAtTheFirstColon) {
    const struct {
        std::string_view text, window, item;
    } cases[] = {
        {"w1:save", "w1", "save"}, {"w1", "w1", ""}, {"w1:a:b", "w1", "a:b"},
        {":save", "", "save"},     {"", "", ""},
    };
    for (const auto& c : cases) {
        const ItemAddress a = item_address_of(c.text);
        EXPECT_EQ(a.window_id, c.window) << c.text;
        EXPECT_EQ(a.item_id, c.item) << c.text;
    }
    EXPECT_EQ(item_json(std::nullopt), R"({"exists":false})");
    EXPECT_EQ(item_json(ItemState{"Save \"all\"", true, false}),
              R"({"exists":true,"label":"Save \"all\"","checked":true,"enabled":false})");
}

} // namespace
} // namespace zelkor::menus
