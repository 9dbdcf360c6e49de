// The paths of a CF_HDROP block, as the clipboard read and the drop target
// both take them out. Any thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace zelkor::shell_data {

// Longer paths are cut, as the shell's own buffers do.
inline constexpr UINT kHdropPathBuffer = 260;

// The UTF-8 paths of the block in global memory, in its order: what is
// well-formed within the block's size (see drop_file_names), each cut to
// kHdropPathBuffer - 1 UTF-16 units. Nothing when the block cannot be locked.
std::optional<std::vector<std::string>> hdrop_paths(HGLOBAL block);

} // namespace zelkor::shell_data
