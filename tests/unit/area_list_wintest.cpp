// Every command row is handled once start-up has installed the areas, or it
// stands on the list of rows whose feature is not built yet; a row never
// stands there once something handles it, so the list shrinks as areas land.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(AreaList, EveryRowHasAHandlerOrIsNotBuiltYet) {
    test_support::installed_areas();
    wire::bind_ui_thread(nullptr); // the dispatcher's own rows
    const auto not_built = launcher::rows_not_built();
    std::string missing, listed_but_handled;
    for (const wire::CommandRow& row : wire::command_table()) {
        const bool listed =
            std::find(not_built.begin(), not_built.end(), row.id) != not_built.end();
        const std::string name(row.patterns[0].text);
        if (!listed && !has_handler(row.id)) missing += " [" + name + "]";
        if (listed && has_handler(row.id)) listed_but_handled += " [" + name + "]";
    }
    EXPECT_TRUE(missing.empty()) << "rows nobody handles:" << missing;
    EXPECT_TRUE(listed_but_handled.empty())
        << "handled rows still on the list:" << listed_but_handled;
}

} // namespace
