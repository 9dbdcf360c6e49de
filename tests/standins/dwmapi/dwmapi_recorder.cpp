// A recording stand-in for dwmapi.dll: Wine's accepts every attribute and
// does nothing, so tests read what the launcher asked for here instead. Each
// call appends one line to the file named by ZELKOR_DWM_RECORD:
//   loaded <path of this DLL>
//   DwmSetWindowAttribute <hwnd 0x..> <attribute> <first 4 bytes as int, or ->
// The chrome tests place it beside a copy of the launcher whose manifest
// names it, so only the processes those tests start ever load it.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/win_handles.h"

namespace {

void record(const char* line) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"ZELKOR_DWM_RECORD", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    // One write per line, appended, so a reader never sees half a line.
    zelkor::UniqueFile file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(instance, path, MAX_PATH);
        char line[MAX_PATH + 16];
        std::snprintf(line, sizeof line, "loaded %s\n", path);
        record(line);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    char shown[16] = "-";
    if (value && size >= sizeof(int)) {
        int number = 0;
        std::memcpy(&number, value, sizeof number);
        std::snprintf(shown, sizeof shown, "%d", number);
    }
    char line[96];
    std::snprintf(line, sizeof line, "DwmSetWindowAttribute 0x%llx %lu %s\n",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                  static_cast<unsigned long>(attribute), shown);
    record(line);
    return S_OK;
}
