// The feature areas of the normal mode, in the order they install (and so the
// order their subscribers run), from the areas' own declarations.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::launcher {

// Owns the installed areas. Its handlers and subscribers live in the context,
// so the list lives as long as the context does.
class AreaList {
  public:
    // Installs every area into the context, in list order.
    explicit AreaList(host::Context& context);
    AreaList(const AreaList&) = delete;
    AreaList& operator=(const AreaList&) = delete;
    ~AreaList();

    // The areas' names in list order, for diagnostics and tests.
    static std::vector<std::string_view> names();

  private:
    std::vector<std::unique_ptr<host::Area>> areas_;
};

} // namespace zelkor::launcher
