// Small helpers shared by the run and memory benchmarks.
#pragma once

#include <windows.h>

#include <algorithm>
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

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench
