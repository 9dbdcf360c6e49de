// The areas' declarations keep the house's shape, and the architecture
// document's library table says what the declarations say.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/area_table.h"

namespace {

using test_support::AreaRow;
using test_support::kAreaRows;

// Features stand on the kits and the lower layers; among the features only
// the windows and the page bridge are floors others stand on. A feature that
// needs another's state asks through a seam.
TEST(AreaTable, FeaturesStandOnKitsWindowsAndTheBridgeOnly) {
    for (const AreaRow& row : kAreaRows) {
        if (!row.feature) continue;
        for (const std::string& name : test_support::depends_of(row)) {
            const AreaRow* under = test_support::area_named(name);
            ASSERT_NE(under, nullptr) << row.name << " depends on " << name << ", no area";
            const bool floor = !under->feature || name == "windows" || name == "bridge";
            EXPECT_TRUE(floor) << "feature " << row.name << " stands on feature " << name;
        }
    }
}

std::string source_root() {
    std::string path = __FILE__;
    path.erase(path.rfind("tests"));
    return path;
}

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 1;
    for (std::size_t bar = line.find('|', start); bar != std::string::npos;
         bar = line.find('|', start)) {
        std::string cell = line.substr(start, bar - start);
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
        start = bar + 1;
    }
    return cells;
}

std::string unquoted(std::string text) {
    std::erase(text, '`');
    return text;
}

// One row per area: `zelkor_<name>` | `<folder>/` | <depends, comma-separated> | ...
TEST(Architecture, LibraryTableHasEveryAreaWithItsFolderAndDepends) {
    const std::string path = source_root() + "docs/architecture.md";
    std::ifstream doc(path);
    ASSERT_TRUE(doc) << "cannot read " << path;
    std::map<std::string, std::vector<std::string>> rows;
    for (std::string line; std::getline(doc, line);) {
        if (!line.starts_with("| `zelkor_")) continue;
        const auto cells = cells_of(line);
        ASSERT_GE(cells.size(), 3u) << line;
        const std::string name = unquoted(cells[0]).substr(std::string("zelkor_").size());
        EXPECT_FALSE(rows.contains(name)) << "two rows for " << name;
        rows[name] = cells;
    }
    std::set<std::string> features;
    for (const AreaRow& row : kAreaRows)
        if (row.feature) features.emplace(row.name);
    for (const AreaRow& row : kAreaRows) {
        const auto found = rows.find(std::string(row.name));
        if (found == rows.end()) {
            ADD_FAILURE() << "docs/architecture.md has no row for zelkor_" << row.name;
            continue;
        }
        const auto& cells = found->second;
        // The engine's headers live under an include root inside its folder.
        EXPECT_TRUE(unquoted(cells[1]).starts_with(std::string(row.folder) + "/"))
            << row.name << "'s folder is " << row.folder << ", the row says " << cells[1];
        std::set<std::string> listed;
        std::string depends = cells[2];
        if (depends == "every feature area, and what they stand on") {
            listed = features;
        } else if (depends != "—") {
            std::replace(depends.begin(), depends.end(), ',', ' ');
            std::istringstream words(depends);
            for (std::string word; words >> word;)
                listed.insert(word);
        }
        std::set<std::string> declared;
        for (const std::string& name : test_support::depends_of(row))
            if (depends != "every feature area, and what they stand on" || features.count(name))
                declared.insert(name);
        EXPECT_EQ(listed, declared) << "the row of zelkor_" << row.name << " and its DEPENDS";
        rows.erase(found);
    }
    for (const auto& [name, cells] : rows)
        ADD_FAILURE() << "docs/architecture.md has a row for zelkor_" << name << ", no area";
}

} // namespace
