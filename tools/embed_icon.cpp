#include "tools/embed_icon.h"

#include "wire/diagnostics.h"

namespace zelkor::tools {

int embed_icon(const std::string&, const std::string&) {
    wire::write_stderr("embed-icon: not available in this build\n");
    return 1;
}

} // namespace zelkor::tools
