// CommandLineToArgvW is taken from shcore.dll, which exports it too and loads in
// a fraction of the time and memory of shell32.dll; every launch mode splits
// its command line first, so this keeps shell32 out of the modes that never
// use the shell. shell32's own export is the fallback.
#include "launcher/argument_split.h"

#include <windows.h>
#include <shellapi.h>

#include "common/unique_resource.h"
#include "common/win_handles.h"

namespace zelkor::launcher {
namespace {

struct module_traits {
    static HMODULE invalid() noexcept { return nullptr; }
    static void close(HMODULE m) noexcept { FreeLibrary(m); }
};
using unique_module = unique_resource<module_traits>;

using splitter = LPWSTR*(WINAPI*)(LPCWSTR, int*);

splitter command_line_splitter() {
    // Held for the process: the function pointer below points into it.
    static const unique_module shcore(
        LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    static const splitter split = [] {
        if (shcore)
            if (FARPROC f = GetProcAddress(shcore.get(), "CommandLineToArgvW"))
                return reinterpret_cast<splitter>(reinterpret_cast<void*>(f));
        return &CommandLineToArgvW;
    }();
    return split;
}

} // namespace

std::optional<std::vector<std::wstring>> split_command_line(const wchar_t* command_line) {
    int argc = 0;
    const unique_local argv(command_line_splitter()(command_line, &argc));
    if (!argv) return std::nullopt;
    auto* const args = static_cast<LPWSTR*>(argv.get());
    return std::vector<std::wstring>(args, args + argc);
}

} // namespace zelkor::launcher
