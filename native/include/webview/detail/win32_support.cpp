/*
 * Gives the engine host DPI, theme and environment helpers that work across Windows versions.
 * Newer system calls are looked up by name at run time, and each lookup is tested before use, so a
 * system without the export takes an older call, a default or no action instead of failing to load
 * the program. Nothing is cached here: every call repeats its lookup and reads the window or
 * environment afresh.
 */
#include "webview/detail/win32_support.h"

#include <vector>

#include "common/app_theme.h"
#include "common/dwm_attribute.h"

namespace webview::detail {

namespace {

template <typename Fn> Fn* user32_export(const char* name) {
    return system_export<Fn>(L"user32.dll", name);
}

using get_dpi_for_window_fn = UINT WINAPI(HWND);
using adjust_for_dpi_fn = BOOL WINAPI(LPRECT, DWORD, BOOL, DWORD, UINT);
using get_awareness_fn = DPI_AWARENESS_CONTEXT WINAPI(HWND);
using contexts_equal_fn = BOOL WINAPI(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
using enable_nc_scaling_fn = BOOL WINAPI(HWND);
using set_awareness_context_fn = BOOL WINAPI(DPI_AWARENESS_CONTEXT);
using set_process_dpi_aware_fn = BOOL WINAPI();
using shcore_set_awareness_fn = HRESULT WINAPI(int);
using rtl_get_version_fn = LONG WINAPI(OSVERSIONINFOW*);

// An unreadable version counts as a newer system. Version 10.0.14393 gives true, 10.0.15063 gives
// false, and 6.3 gives true through the major number alone.
bool before_creators_update() {
    auto get_version = system_export<rtl_get_version_fn>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!get_version || get_version(&info) != 0) return false;
    if (info.dwMajorVersion != 10) return info.dwMajorVersion < 10;
    return info.dwMinorVersion == 0 && info.dwBuildNumber < 15063;
}

} // namespace

UINT window_dpi(HWND window) {
    auto get_dpi = user32_export<get_dpi_for_window_fn>("GetDpiForWindow");
    // A missing export and a failed query both end as 0, which the next line turns into the
    // default.
    const UINT dpi = get_dpi ? get_dpi(window) : 0;
    return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

SIZE frame_size(HWND window, int client_width, int client_height, UINT dpi) {
    // The adjustment moves the left and top edges below zero, so the outer size is the difference
    // of the edges, not right and bottom alone.
    RECT r{0, 0, client_width, client_height};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    if (auto adjust = user32_export<adjust_for_dpi_fn>("AdjustWindowRectExForDpi")) {
        adjust(&r, style, FALSE, 0, dpi);
    } else {
        AdjustWindowRect(&r, style, FALSE);
    }
    return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE scaled_client_size(HWND window, UINT to, UINT from) {
    RECT client{};
    GetClientRect(window, &client);
    if (from == 0) from = USER_DEFAULT_SCREEN_DPI;
    // The product is widened to 64 bits before the division. A client 800 wide going from 96 to
    // 144 gives 800 * 144 / 96 = 1200; dividing first would truncate the ratio to 1.
    return SIZE{static_cast<LONG>(static_cast<long long>(client.right - client.left) * to / from),
                static_cast<LONG>(static_cast<long long>(client.bottom - client.top) * to / from)};
}

void enable_per_monitor_dpi() {
    // Tried from newest to oldest; the first export found is the one used, whatever it returns.
    if (auto set_context =
            user32_export<set_awareness_context_fn>("SetProcessDpiAwarenessContext")) {
        // The V2 context is known to Windows only from build 15063 on, so earlier builds are given
        // the first per-monitor context.
        set_context(before_creators_update() ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE
                                             : DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        return;
    }
    if (auto set_awareness =
            system_export<shcore_set_awareness_fn>(L"shcore.dll", "SetProcessDpiAwareness")) {
        set_awareness(2);
        return;
    }
    if (auto aware = user32_export<set_process_dpi_aware_fn>("SetProcessDPIAware")) aware();
}

void enable_non_client_dpi_scaling(HWND window) {
    auto get_context = user32_export<get_awareness_fn>("GetWindowDpiAwarenessContext");
    if (!get_context) return;
    auto equal = user32_export<contexts_equal_fn>("AreDpiAwarenessContextsEqual");
    auto enable = user32_export<enable_nc_scaling_fn>("EnableNonClientDpiScaling");
    // Contexts are opaque handles, so the system has to compare them. A V2 window does not compare
    // equal here and needs no call, since V2 scales the non-client area by itself.
    if (equal && enable && equal(get_context(window), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
        enable(window);
}

void apply_title_bar_theme(HWND window) {
    const BOOL dark = zelkor::read_app_theme_dark() ? TRUE : FALSE;
    // 20 is the attribute's number since Windows 10 20H1; older builds used 19.
    if (FAILED(zelkor::set_dwm_attribute(window, 20, dark)))
        zelkor::set_dwm_attribute(window, 19, dark);
}

bool environment_has(const wchar_t* name) {
    wchar_t probe[1];
    // A zero length can mean an empty value or a missing variable, and only the last error tells
    // them apart. Clearing it keeps a leftover code from an earlier call from deciding the answer.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(name, probe, 1);
    return length != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

std::wstring environment_value(const wchar_t* name, std::size_t limit) {
    std::vector<wchar_t> buffer(limit + 1);
    const DWORD length =
        GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed. With a limit of 4, "abc" gives 3 and passes, "abcd" fits but gives 4 and is refused,
    // and "abcde" gives 6 and is refused.
    if (length == 0 || length >= limit) return {};
    return std::wstring(buffer.data(), length);
}

} // namespace webview::detail
