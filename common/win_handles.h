// Owners for the Win32 resources used across the launcher.
#pragma once

#include <windows.h>

#include "common/unique_resource.h"

namespace zelkor {

struct kernel_handle_traits {
    static HANDLE invalid() noexcept { return nullptr; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};
// CreateFileW and friends report failure with INVALID_HANDLE_VALUE instead of null.
struct file_handle_traits {
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) noexcept { CloseHandle(h); }
};
struct local_memory_traits {
    static HLOCAL invalid() noexcept { return nullptr; }
    static void close(HLOCAL p) noexcept { LocalFree(p); }
};

struct icon_traits {
    static HICON invalid() noexcept { return nullptr; }
    static void close(HICON icon) noexcept { DestroyIcon(icon); }
};

using unique_handle = unique_resource<kernel_handle_traits>;
using unique_file = unique_resource<file_handle_traits>;
using unique_local = unique_resource<local_memory_traits>;
using unique_icon = unique_resource<icon_traits>;

static_assert(!std::is_copy_constructible_v<unique_handle>);
static_assert(!std::is_copy_assignable_v<unique_file>);
static_assert(!std::is_copy_constructible_v<unique_icon>);

} // namespace zelkor
