/*
 * Small desktop helpers: the app theme read from the registry, an unshown window that can own
 * others, and DWM cloaking through an export looked up at run time.
 */
#include "launcher/desktop.h"


namespace zelkor::launcher {
namespace {

template <typename Fn> Fn lookup(const wchar_t* module, const char* name) {
    // The module is not freed here, so the returned pointer stays valid; a missing module or
    // export gives null.
    HMODULE library = LoadLibraryW(module);
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                   : nullptr;
}

} // namespace

bool app_theme_is_dark() {
    // Light is the default: a missing key, a missing value or data of the wrong size leaves 1, so
    // the answer is false.
    DWORD light = 1;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD value = 1, size = sizeof value, type = 0;
        if (RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, &type,
                             reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
            size == sizeof value)
            light = value;
        RegCloseKey(key);
    }
    return light == 0;
}

HWND taskbar_owner_window() {
    // Made once, on the thread of the first call, which then owns the window. A failed creation is
    // kept as null too.
    static HWND owner = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ZelkorTaskbarOwner";
        RegisterClassW(&wc);
        return CreateWindowExW(0, L"ZelkorTaskbarOwner", L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                               wc.hInstance, nullptr);
    }();
    return owner;
}

bool set_cloaked(HWND window, bool cloaked) {
    using set_attribute_fn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static auto set_attribute = lookup<set_attribute_fn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    constexpr DWORD kCloak = 13;
    const BOOL value = cloaked ? TRUE : FALSE;
    return set_attribute && SUCCEEDED(set_attribute(window, kCloak, &value, sizeof value));
}

} // namespace zelkor::launcher
