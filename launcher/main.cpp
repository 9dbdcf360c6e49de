// Entry point: reads the command line and runs the chosen launch mode.
#include <windows.h>

#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "launcher/argument_split.h"
#include "launcher/command_line.h"
#include "launcher/launch_modes.h"
#include "launcher/normal_mode.h"
#include "tools/embed_icon.h"
#include "common/diagnostics.h"
#include "common/utf8.h"

namespace {

std::vector<std::string> utf8_arguments() {
    std::vector<std::string> args;
    // A command line that cannot be split gives an empty vector, so later code must not assume
    // that a program name is present.
    if (const auto wide = zelkor::launcher::split_command_line(GetCommandLineW()))
        for (const std::wstring& arg : *wide)
            args.push_back(zelkor::to_utf8(arg));
    return args;
}

int run(const std::vector<std::string>& args) {
    using namespace zelkor::launcher;
    const LaunchChoice choice = choose_launch_mode(args);
    switch (choice.mode) {
    case LaunchMode::embed_icon:
        return zelkor::tools::embed_icon(choice.embed_exe, choice.embed_png);
    case LaunchMode::usage:
        // The program name is read only when there is one, as the vector may be empty.
        zelkor::write_stderr(usage_text(args.empty() ? "" : args[0]));
        return 1;
    case LaunchMode::spawn:
        // This mode and the run mode take no operands: they read the process's command line again,
        // so the child's arguments skip the round trip through UTF-8.
        return run_spawn_mode();
    case LaunchMode::run:
        return run_run_mode();
    case LaunchMode::open:
        return run_open_mode(choice.instance_pipe, choice.app_exe, choice.open_argument);
    case LaunchMode::handoff:
        return run_handoff_mode(choice.instance_pipe, choice.handoff_line);
    case LaunchMode::normal:
        return run_normal_mode(choice.normal);
    }
    // Reached only if the mode holds a value outside the enumeration.
    return 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // An exception from any mode ends here and becomes exit code 1 instead of leaving the entry
    // point.
    try {
        return run(utf8_arguments());
    } catch (...) {
        zelkor::log_exception("running the launch mode");
        return 1;
    }
}
