#include "common/system_library.h"

#include <cwchar>
#include <iterator>
#include <mutex>

namespace zelkor {
namespace {

struct LoadedLibrary {
    wchar_t name[32];
    HMODULE module;
};

} // namespace

HMODULE system_library(const wchar_t* name) noexcept {
    // A handful of DLLs at most: a fixed table needs no allocation. A name
    // that does not fit is loaded again, which only raises the module's
    // reference count.
    static std::mutex lock;
    static LoadedLibrary loaded[16];
    static std::size_t count = 0;
    std::lock_guard guard(lock);
    for (std::size_t i = 0; i < count; ++i)
        if (_wcsicmp(loaded[i].name, name) == 0) return loaded[i].module;
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (count < std::size(loaded) && std::wcslen(name) < std::size(loaded[0].name)) {
        std::wcscpy(loaded[count].name, name);
        loaded[count++].module = module;
    }
    return module;
}

} // namespace zelkor
