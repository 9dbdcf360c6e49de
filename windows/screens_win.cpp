/*
 * Asks Windows for the monitors, their scales and the active display paths, and hands them to the
 * plain screen code. enumerate_screens() first collects the handles in a callback, then queries
 * each monitor and lays out the complete list. The paths come from a separate query and are
 * matched to screens by GDI device name when the JSON is built. No list is cached: each call
 * enumerates again and so sees a changed monitor setup.
 */
#include "windows/screens_win.h"

#include "common/diagnostics.h"
#include "common/system_library.h"
#include "windows/window_state.h"
#include "common/utf8.h"

namespace zelkor::windows {
namespace {

using GetDpiForWindowFn = UINT WINAPI(HWND);
using GetDpiForMonitorFn = HRESULT WINAPI(HMONITOR, int, UINT*, UINT*);

// An exception must not pass through the system's frames, so a failed push_back is logged and ends
// the enumeration; monitors collected up to then are still used.
BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) noexcept {
    try {
        reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    } catch (...) {
        log_exception("listing the monitors");
        return FALSE;
    }
    return TRUE;
}

std::string utf8_of(const wchar_t* text) {
    return to_utf8(text ? std::wstring_view(text) : std::wstring_view());
}

// The active display paths by source device name (cloned sources are ignored
// by the JSON builder).
std::vector<DisplayPath> display_paths() {
    std::vector<DisplayPath> out;
    UINT32 path_count = 0, mode_count = 0;
    if (GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &path_count, &mode_count) !=
        ERROR_SUCCESS)
        return out;
    std::vector<DISPLAYCONFIG_PATH_INFO> paths(path_count);
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(mode_count);
    // The setup may change between the two calls. If the buffers have become too small, the query
    // fails and the list stays empty, which leaves the JSON with device names alone.
    if (QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &path_count, paths.data(), &mode_count,
                           modes.data(), nullptr) != ERROR_SUCCESS)
        return out;
    // The query writes back how many paths it filled in, which may be fewer than were allocated;
    // the unused entries must not be looked up.
    paths.resize(path_count);
    for (const auto& path : paths) {
        DISPLAYCONFIG_SOURCE_DEVICE_NAME source{};
        source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
        source.header.size = sizeof source;
        source.header.adapterId = path.sourceInfo.adapterId;
        source.header.id = path.sourceInfo.id;
        // Without a source name there is nothing to match a screen by, so the path is dropped. A
        // missing target name further down only leaves two texts empty, and the JSON has fallbacks
        // for those.
        if (DisplayConfigGetDeviceInfo(&source.header) != ERROR_SUCCESS) continue;
        DisplayPath entry;
        entry.gdi_name = utf8_of(source.viewGdiDeviceName);
        DISPLAYCONFIG_TARGET_DEVICE_NAME target{};
        target.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME;
        target.header.size = sizeof target;
        target.header.adapterId = path.targetInfo.adapterId;
        target.header.id = path.targetInfo.id;
        if (DisplayConfigGetDeviceInfo(&target.header) == ERROR_SUCCESS) {
            entry.device_path = utf8_of(target.monitorDevicePath);
            entry.friendly_name = utf8_of(target.monitorFriendlyDeviceName);
        }
        // Taken from the path itself, so it is set even when the target name lookup failed.
        entry.internal =
            is_internal_output(static_cast<std::uint32_t>(path.targetInfo.outputTechnology));
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace

double window_scale(HWND window) {
    static auto get_dpi = system_export<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
    if (!window) window = owner_window();
    // Passes 0 when the function is absent or there is no window at all, so scale_from_dpi() has
    // to accept 0.
    return scale_from_dpi(get_dpi && window ? get_dpi(window) : 0);
}

double monitor_scale(HMONITOR monitor) {
    static auto get_dpi = system_export<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    constexpr int kEffectiveDpi = 0;
    if (!get_dpi || FAILED(get_dpi(monitor, kEffectiveDpi, &x, &y))) return 1.0;
    // The horizontal value is enough, since the effective DPI is the same in both directions.
    return scale_from_dpi(x);
}

Rect rect_of(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

RECT win_rect(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

std::vector<Screen> enumerate_screens() {
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &collect_monitor, reinterpret_cast<LPARAM>(&monitors));
    std::vector<Screen> screens;
    screens.reserve(monitors.size());
    for (HMONITOR monitor : monitors) {
        MONITORINFOEXW info{};
        // Must be the size of the extended structure; that is how Windows knows to fill in
        // szDevice as well.
        info.cbSize = sizeof info;
        Rect pixels, work;
        bool primary = false;
        std::string name;
        if (GetMonitorInfoW(monitor, &info)) {
            pixels = rect_of(info.rcMonitor);
            work = rect_of(info.rcWork);
            primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
            name = utf8_of(info.szDevice);
        }
        // A monitor whose details could not be read still gets an entry, with an empty name and
        // not marked primary.
        screens.push_back(make_screen(reinterpret_cast<std::uintptr_t>(monitor), pixels, work,
                                      monitor_scale(monitor), primary, std::move(name)));
    }
    // Positions depend on which edges touch, so the layout waits until every screen has its pixels
    // and logical size.
    layout_screens(screens);
    return screens;
}

PixelPoint logical_point_to_pixels_now(double x, double y) {
    const auto screens = enumerate_screens();
    return logical_point_to_pixels(screens, x, y);
}

std::string screens_json_now() {
    const auto screens = enumerate_screens();
    const auto paths = display_paths();
    return screens_json(screens, paths);
}

} // namespace zelkor::windows
