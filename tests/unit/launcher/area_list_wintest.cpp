// Every command row is handled and every GET key answered once start-up has
// installed the areas, and the generated area list keeps the order the areas'
// declarations give.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "launcher/areas.h"
#include "tests/support/installed_areas.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"
#include "wire/query_keys.h"

namespace {

using namespace zelkor;

bool has_handler(wire::CommandId id) {
    return wire::reader_handler_of(id) != nullptr || static_cast<bool>(wire::ui_handler_of(id));
}

TEST(AreaList, EveryRowHasAHandler) {
    test_support::installed_areas();
    wire::bind_ui_thread(nullptr); // the dispatcher's own rows
    std::string missing;
    for (const wire::CommandRow& row : wire::command_table())
        if (!has_handler(row.id)) missing += " [" + std::string(row.patterns[0].text) + "]";
    EXPECT_TRUE(missing.empty()) << "rows nobody handles:" << missing;
}

TEST(AreaList, EveryQueryKeyHasAnAnswer) {
    test_support::installed_areas();
    std::string missing;
    for (const wire::QueryKey& key : wire::query_keys())
        if (!wire::query_answer_of(key.kind)) missing += " [" + std::string(key.text) + "]";
    EXPECT_TRUE(missing.empty()) << "GET keys nobody answers:" << missing;
}

// Where areas meet one browser, the windows area sets the page background,
// the bridge then adds the page scripts, and the page services come after.
TEST(AreaList, InstallsInTheDeclaredOrder) {
    const auto names = launcher::AreaList::names();
    auto at = [&](std::string_view name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    ASSERT_EQ(names.front(), "windows");
    EXPECT_LT(at("windows"), at("bridge"));
    EXPECT_LT(at("bridge"), at("pages"));
    EXPECT_LT(at("menus"), at("tray")) << "the menu bar's subscribers come before the tray's";
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
}

} // namespace
