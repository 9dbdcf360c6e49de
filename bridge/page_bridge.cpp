#include "bridge/page_bridge.h"

namespace zelkor::bridge {

// Filled in by the page bridge proper; until then page calls go nowhere.
void on_invoke(const std::string&, const std::string&, void*) {}

void install_handlers() {}

} // namespace zelkor::bridge
