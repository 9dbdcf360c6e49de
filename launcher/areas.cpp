#include "launcher/areas.h"

// The feature areas' entry headers and ZELKOR_FEATURE_AREAS, generated from
// their zelkor_area declarations in ascending ORDER.
#include "area_list.inc"

namespace zelkor::launcher {
namespace {

// Order matters where areas meet one browser: the windows area sets the page
// background first, the bridge adds the page scripts and settings, the page
// services then subscribe to the page's events.
#define ZELKOR_AREA_ENTRY(name) {#name, name::install},
constexpr host::Area kAreas[] = {ZELKOR_FEATURE_AREAS(ZELKOR_AREA_ENTRY)};
#undef ZELKOR_AREA_ENTRY

} // namespace

void install_areas(host::Context& context) {
    for (const host::Area& area : kAreas)
        area.install(context);
}

} // namespace zelkor::launcher
