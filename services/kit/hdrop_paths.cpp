#include "services/kit/hdrop_paths.h"

#include "common/utf8.h"

namespace zelkor::shell_data {

std::vector<std::string> hdrop_paths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t path[kHdropPathBuffer]{};
        DragQueryFileW(drop, i, path, kHdropPathBuffer);
        paths.push_back(to_utf8(path));
    }
    return paths;
}

} // namespace zelkor::shell_data
