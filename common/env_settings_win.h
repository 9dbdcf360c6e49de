// Reads the environment settings through the Win32 interfaces, exactly as the
// table says. Any thread; each call reads the live environment.
#pragma once

#include <optional>
#include <string>

#include "common/env_settings.h"

namespace zelkor {

// The value when the setting counts and is accepted (UTF-8; wide settings are
// converted), else nothing. Settings defined-only give an empty value. The
// start-up token is refused: its one reader sends and removes it.
std::optional<std::string> read_setting(EnvId id);

// The UTF-16 value of a wide setting; nothing for other settings.
std::optional<std::wstring> read_setting_wide(EnvId id);

// The start-up settings, each read once now.
StartSettings read_start_settings();

} // namespace zelkor
