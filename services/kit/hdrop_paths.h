// The paths of a CF_HDROP block, as the clipboard read and the drop target
// both take them out. Any thread.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace zelkor::shell_data {

// Longer paths are cut, as the shell's own buffers do.
inline constexpr UINT kHdropPathBuffer = 260;

// The UTF-8 paths of the block, in its order.
std::vector<std::string> hdrop_paths(HDROP drop);

} // namespace zelkor::shell_data
