// One context for a test process with every feature area installed into it,
// as start-up does; tests set the facts they need before using an area.
#pragma once

#include "host/context.h"
#include "launcher/areas.h"

namespace test_support {

inline zelkor::host::Context& installed_areas() {
    static zelkor::host::Context* context = [] {
        auto* created = new zelkor::host::Context;
        static_cast<void>(new zelkor::launcher::AreaList(*created));
        return created;
    }();
    return *context;
}

} // namespace test_support
