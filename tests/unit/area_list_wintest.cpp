// Every command row is handled once start-up has installed the areas, or it
// stands on the list of rows whose feature is not built yet; a row never
// stands there once something handles it, so the list shrinks as areas land.
#include <gtest/gtest.h>

#include <string>

#include "launcher/areas.h"
#include "tests/support/installed_areas.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"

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

} // namespace
