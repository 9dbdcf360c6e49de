// Splitting the process's wide command line into its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelkor::launcher {

// The arguments of `command_line` as CommandLineToArgvW gives them, or nothing
// when it fails.
std::optional<std::vector<std::wstring>> split_command_line(const wchar_t* command_line);

} // namespace zelkor::launcher
