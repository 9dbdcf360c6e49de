// CommandLineToArgvW is taken from shcore.dll, which exports it too and loads in
// a fraction of the time and memory of shell32.dll; every launch mode splits
// its command line first, so this keeps shell32 out of the modes that never
// use the shell. shell32's own export is the fallback.
#include "launcher/argument_split.h"

#include <windows.h>
#include <shellapi.h>

#include "common/system_library.h"
#include "common/win_handles.h"

namespace zelkor::launcher {
namespace {

using SplitFn = LPWSTR* WINAPI(LPCWSTR, int*);

SplitFn* command_line_splitter() {
    static SplitFn* const split = []() -> SplitFn* {
        if (auto* f = system_export<SplitFn>(L"shcore.dll", "CommandLineToArgvW")) return f;
        return &CommandLineToArgvW;
    }();
    return split;
}

} // namespace

std::optional<std::vector<std::wstring>> split_command_line(const wchar_t* command_line) {
    int argc = 0;
    const UniqueLocal argv(command_line_splitter()(command_line, &argc));
    if (!argv) return std::nullopt;
    auto* const args = static_cast<LPWSTR*>(argv.get());
    return std::vector<std::wstring>(args, args + argc);
}

} // namespace zelkor::launcher
