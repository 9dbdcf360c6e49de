// --embed-icon: writes a PNG into an executable as its application icon.
#pragma once

#include <string>

namespace zelkor::tools {

// Returns the process exit code of the icon embedding mode.
int embed_icon(const std::string& exe_path, const std::string& png_path);

} // namespace zelkor::tools
