// The clipboard reads behind GET "clipboard" and "clipboard:count": the JSON
// answer, opening the clipboard with the owner window. A read that finds an
// image saves it as a PNG in the temp folder, one file per clipboard sequence
// number, and deletes the previous one. UI thread.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace zelkor::clipboard {

// Longer paths are cut, as the shell's own buffers do.
inline constexpr UINT kHdropPathBuffer = 260;

// The UTF-8 paths of a CF_HDROP block, in its order (the drop target reads
// dropped files with it too).
std::vector<std::string> hdrop_paths(HDROP drop);

// `count_only` answers the sequence number alone, without opening the clipboard.
std::string clipboard_answer(bool count_only);

} // namespace zelkor::clipboard
