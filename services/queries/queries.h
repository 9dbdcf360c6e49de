// The queries area: GET, answered on the UI thread by the answer of the key
// (wire/query_keys.h), which the area owning what the key asks about
// registered; this area answers the system's input, power and process facts
// ("idle", "battery", "frontmost") itself.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::queries {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::queries
