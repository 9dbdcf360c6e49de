// The user's app theme, as the Personalize key records it.
#pragma once

namespace zelkor {

// AppsUseLightTheme: dark when it holds the DWORD 0; missing or unreadable
// means light.
bool read_app_theme_dark() noexcept;

} // namespace zelkor
