#include "launcher/areas.h"

#include <type_traits>

// The feature areas' entry headers and ZELKOR_FEATURE_AREAS, generated from
// their zelkor_area declarations in ascending ORDER.
#include "area_list.inc"

namespace zelkor::launcher {
namespace {

using Installer = std::unique_ptr<host::Area> (*)(host::Context&);

// An area's `install` builds and returns its area object; one that keeps no
// state of its own may return nothing.
template <auto install> std::unique_ptr<host::Area> installer(host::Context& context) {
    if constexpr (std::is_void_v<decltype(install(context))>) {
        install(context);
        return nullptr;
    } else {
        return install(context);
    }
}

struct Entry {
    std::string_view name;
    Installer install;
};

// Order matters where areas meet one browser: the windows area sets the page
// background first, the bridge adds the page scripts and settings, the page
// services then subscribe to the page's events.
#define ZELKOR_AREA_ENTRY(name) Entry{#name, &installer<&name::install>},
constexpr Entry kAreas[] = {ZELKOR_FEATURE_AREAS(ZELKOR_AREA_ENTRY)};
#undef ZELKOR_AREA_ENTRY

} // namespace

AreaList::AreaList(host::Context& context) {
    for (const Entry& entry : kAreas)
        if (auto area = entry.install(context)) areas_.push_back(std::move(area));
}

AreaList::~AreaList() {
    while (!areas_.empty())
        areas_.pop_back();
}

std::vector<std::string_view> AreaList::names() {
    std::vector<std::string_view> names;
    for (const Entry& entry : kAreas)
        names.push_back(entry.name);
    return names;
}

} // namespace zelkor::launcher
