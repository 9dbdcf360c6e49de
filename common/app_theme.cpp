#include "common/app_theme.h"

#include "common/win_handles.h"

namespace zelkor {

bool read_app_theme_dark() noexcept {
    const UniqueRegKey key = open_registry_key(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        KEY_READ);
    if (!key) return false;
    DWORD value = 1, size = sizeof value, type = 0;
    if (RegQueryValueExW(key.get(), L"AppsUseLightTheme", nullptr, &type,
                         reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return false;
    return type == REG_DWORD && size == sizeof value && value == 0;
}

} // namespace zelkor
