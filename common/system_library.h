// Exports looked up at run time: functions that older Windows versions lack,
// and DLLs the executable must not import so that start-up stays light.
#pragma once

#include <windows.h>

namespace zelkor {

// A typed export of a loaded module, or null. FARPROC converts to other
// function types only through an object pointer without a warning.
template <typename Fn> Fn* proc_address(HMODULE module, const char* name) noexcept {
    if (!module) return nullptr;
    return reinterpret_cast<Fn*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A DLL from the system folder only (never the application folder or the
// search path, where a planted copy could sit), loaded on first use and kept
// for the rest of the process: callers hold the function pointers they look
// up in statics, so the module must never go away under them. Null when the
// system has no such DLL. Any thread.
HMODULE system_library(const wchar_t* name) noexcept;

// A typed export of a system DLL, or null when the DLL or the export is missing.
template <typename Fn> Fn* system_export(const wchar_t* library, const char* name) noexcept {
    return proc_address<Fn>(system_library(library), name);
}

} // namespace zelkor
