/*
 * Turns the AppsUseLightTheme value into a theme text and picks out the window messages that
 * concern screens.
 */
#include "windows/system_events.h"

namespace zelkor::windows {

bool theme_is_dark(std::optional<std::uint32_t> apps_use_light_theme) {
    return apps_use_light_theme.value_or(1) == 0;
}

std::string theme_line(bool dark) {
    return wire::events::kSysTheme + std::string(dark ? "dark" : "light");
}

// wparam matters only for a settings change: 0x001a with 47 arms the timer, with 46 it does not.
bool arms_screens_timer(unsigned message, std::uintptr_t wparam) {
    constexpr unsigned kDisplayChange = 0x007e; // WM_DISPLAYCHANGE
    constexpr unsigned kSettingChange = 0x001a; // WM_SETTINGCHANGE
    constexpr std::uintptr_t kSetWorkArea = 47; // SPI_SETWORKAREA
    return message == kDisplayChange || (message == kSettingChange && wparam == kSetWorkArea);
}

} // namespace zelkor::windows
