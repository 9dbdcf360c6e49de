// The user's app and taskbar themes, as the Personalize key records them.
#pragma once

namespace zelkor {

// AppsUseLightTheme: dark when it holds the DWORD 0; missing or unreadable
// means light.
bool read_app_theme_dark() noexcept;

// SystemUsesLightTheme, the taskbar's: light only when it holds the DWORD 1.
bool read_taskbar_theme_light() noexcept;

} // namespace zelkor
