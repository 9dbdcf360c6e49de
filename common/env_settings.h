// The environment settings: every variable the launcher reads, how it is read
// (8-bit or UTF-16 interface, buffer size, which lengths count) and which values
// it accepts. Every part of the launcher reads a variable through this table,
// so none reads one differently. Plain code; the Win32 reader is below it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelkor {

enum class EnvId : std::uint8_t {
    pipe_token,
    debug,
    browser_accel,
    no_main_window,
    transparent_exists, // the engine host: defined at all
    transparent,        // start-up: the first character
    icon,
    activation,
    defer_show,
    inject,
    user_agent,
    downloads,
    popups,
    test_autodlg,
    launcher_debug,
    app_exe,
    webview2_data,
    browser_arguments,
    user_profile,
};

enum class EnvReading {
    ansi,       // GetEnvironmentVariableA into `buffer` bytes
    wide,       // GetEnvironmentVariableW into `buffer` UTF-16 units
    exists,     // defined, whatever the value
    any_length, // size asked first, then read whole
};

enum class EnvAccepts {
    fits,           // any value that fits the buffer (1 to buffer - 1)
    exactly_one,    // exactly "1"
    first_char_one, // fits, and begins with "1"
    defined,        // the variable exists, even empty
    non_empty,      // any length, not empty
};

struct EnvSetting {
    EnvId id;
    std::string_view name;
    EnvReading reading;
    std::uint32_t buffer; // 0 for exists and any_length
    EnvAccepts accepts;
    // Read once by its own reader and removed from the environment after use;
    // the table's reader refuses it, and it is never printed or logged.
    bool secret = false;
};

std::span<const EnvSetting> env_table();
const EnvSetting& setting_of(EnvId id);

// Whether a buffered read's result (the API's return value: the length when it
// fits, the required size when it does not, 0 when unset or empty) counts.
bool read_result_counts(const EnvSetting& setting, std::uint32_t result);

// Whether a value that counted by its length is accepted by the setting's rule.
bool value_accepted(const EnvSetting& setting, std::string_view value);

enum class DownloadPolicy { automatic, ask, deny };

// The settings read once at start-up, as the normal mode uses them.
struct StartSettings {
    bool debug = false;          // developer tools enabled
    bool open_dev_tools = false; // ZELKOR_DEBUG is exactly "open"
    bool browser_keys = false;
    bool no_main_window = false;
    bool transparent = false;           // the chrome and menu-bar logic's flag
    bool no_redirection_bitmap = false; // ZELKOR_TRANSPARENT defined at all
    bool accessory = false;
    bool defer_show = false; // as read; accessory mode takes precedence where both are set
    std::string icon_path;
    std::string inject_script;
    DownloadPolicy downloads = DownloadPolicy::automatic;
    // As given (1 to 15 bytes): only "window" means something here, but the
    // runtime is told the text it set.
    std::string popup_policy = "external";
    bool autodlg_armed = false;
    bool autodlg_ok = false; // the armed value is exactly "ok"
    // ZELKOR_APP_EXE (1 to 259 UTF-16 units): the app's own executable, which
    // the taskbar identity and the Start-menu shortcut name; empty when unset.
    std::string app_exe;
};

// The value of a setting when it counts and is accepted, else nothing.
using EnvLookup = std::function<std::optional<std::string>(EnvId)>;

StartSettings start_settings_from(const EnvLookup& lookup);

} // namespace zelkor
