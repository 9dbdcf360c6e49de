// What every benchmark needs: a clock, its own path (to start itself in a client
// role), paths from the shell, the median, the raw baseline's echo client, and the one way to give
// up.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double now_ms() {
    static const LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

inline std::wstring self_path() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// A path given by the test runner or the shell: Unix paths become Z:\...
inline std::wstring windows_path(std::wstring p) {
    if (!p.empty() && p[0] == L'/') {
        p = L"Z:" + p;
        std::replace(p.begin(), p.end(), L'/', L'\\');
    }
    return p;
}

inline std::wstring quoted_path(const wchar_t* path) {
    return L"\"" + windows_path(path) + L"\"";
}

// Callers only ask for the median of values they measured (never of none).
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A benchmark that cannot measure says why and prints no figure; its exit code.
inline int cannot_measure(const char* benchmark, const std::string& why) {
    std::fprintf(stderr, "%s: cannot measure: %s\n", benchmark, why.c_str());
    return 1;
}

// The raw baseline's client: sends back every byte it reads on pipe `name`.
inline int echo_client(const std::wstring& name) {
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 200 && h == INVALID_HANDLE_VALUE; ++i) {
        h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE) Sleep(20);
    }
    if (h == INVALID_HANDLE_VALUE) return 1;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) {
        DWORD written = 0;
        if (!WriteFile(h, buf, n, &written, nullptr)) break;
    }
    CloseHandle(h);
    return 0;
}

} // namespace bench
