// Every area as its zelkor_area declaration gives it, from the table configure
// generates (generated/area_table.inc), for the tests that keep the documents
// and the layering true to the declarations.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct AreaRow {
    std::string_view name;
    std::string_view folder;
    bool feature;             // it has an ENTRY: the launcher installs it
    std::string_view depends; // the DEPENDS names, space-separated
};

#define ZELKOR_AREA_ROW(name, folder, feature, depends) {#name, folder, feature, depends},
inline constexpr AreaRow kAreaRows[] = {
#include "area_table.inc"
};
#undef ZELKOR_AREA_ROW

inline std::vector<std::string> depends_of(const AreaRow& row) {
    std::istringstream words{std::string(row.depends)};
    std::vector<std::string> names;
    for (std::string name; words >> name;)
        names.push_back(name);
    return names;
}

inline const AreaRow* area_named(std::string_view name) {
    for (const AreaRow& row : kAreaRows)
        if (row.name == name) return &row;
    return nullptr;
}

} // namespace test_support
