#include "common/app_theme.h"

#include <optional>

#include "common/win_handles.h"

namespace zelkor {
namespace {

// A DWORD value of the Personalize key; nothing when it is missing or not a DWORD.
std::optional<DWORD> personalize_value(const wchar_t* name) noexcept {
    const UniqueRegKey key = open_registry_key(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        KEY_READ);
    if (!key) return std::nullopt;
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

} // namespace

bool read_app_theme_dark() noexcept {
    return personalize_value(L"AppsUseLightTheme") == 0u;
}

bool read_taskbar_theme_light() noexcept {
    return personalize_value(L"SystemUsesLightTheme") == 1u;
}

} // namespace zelkor
