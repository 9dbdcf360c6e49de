// Reading the command line: mode selection, the normal mode's operands, the
// hand-off line of the open mode and the argument quoting of child command
// lines. Plain code; the launch modes themselves live in launch_modes.cpp.
#pragma once

#include "common/file_url.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::launcher {

enum class LaunchMode { embed_icon, usage, spawn, run, open, handoff, normal };

struct NormalOperands {
    std::string target;
    std::string pipe_name;
    std::string title = "zelkor";
    int width = 960;
    int height = 640;
    std::string version = "0.0.0";
};

struct LaunchChoice {
    LaunchMode mode = LaunchMode::usage;
    NormalOperands normal;              // normal mode
    std::string embed_exe, embed_png;   // icon tool
    std::string instance_pipe;          // open and hand-off modes
    std::string app_exe, open_argument; // open mode
    std::string handoff_line;           // hand-off mode (without its LF)
};

// `args` is the UTF-8 argument vector, program name included.
LaunchChoice choose_launch_mode(const std::vector<std::string>& args);

// Reads "%dx%d"; whatever does not parse keeps its current value.
void read_size(std::string_view text, int& width, int& height);

std::string usage_text(std::string_view program);

// The JSON line (LF appended) that the open mode hands to a running instance.
// `exists` tells whether the file system has an object at a "://" text.
std::string open_handoff_line(std::string_view open_argument,
                              const std::function<bool(std::string_view)>& exists);

// Working folder for a started application: its path before the last '\' or '/'.
std::string app_working_folder(std::string_view app_exe);

// The quoting that CommandLineToArgvW undoes.
std::wstring quote_argument(std::wstring_view argument);

// Child command line from arguments `first` to the end, each quoted, joined by spaces.
std::wstring join_child_command_line(const std::vector<std::wstring>& args, std::size_t first);

} // namespace zelkor::launcher
