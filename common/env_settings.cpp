#include "common/env_settings.h"

namespace zelkor {
namespace {

using enum env_reading;
using enum env_accepts;
using id = env_id;

constexpr env_setting kTable[] = {
    {id::pipe_token, "ZELKOR_PIPE_TOKEN", ansi, 128, fits, true},
    {id::debug, "ZELKOR_DEBUG", ansi, 8, fits},
    {id::browser_accel, "ZELKOR_BROWSERACCEL", ansi, 8, first_char_one},
    {id::no_main_window, "ZELKOR_NO_MAIN_WINDOW", ansi, 4, exactly_one},
    {id::transparent_exists, "ZELKOR_TRANSPARENT", exists, 0, defined},
    {id::transparent, "ZELKOR_TRANSPARENT", ansi, 8, first_char_one},
    {id::icon, "ZELKOR_ICON", ansi, 260, fits},
    {id::activation, "ZELKOR_ACTIVATION", ansi, 64, fits},
    // Also read with an 8-byte buffer; only "1" counts, which fits both.
    {id::defer_show, "ZELKOR_DEFER_SHOW", ansi, 64, exactly_one},
    {id::inject, "ZELKOR_INJECT", any_length, 0, non_empty},
    {id::user_agent, "ZELKOR_UA", ansi, 2048, fits},
    {id::downloads, "ZELKOR_DOWNLOADS", ansi, 16, fits},
    {id::popups, "ZELKOR_POPUPS", ansi, 16, fits},
    {id::test_autodlg, "ZELKOR_TEST_AUTODLG", ansi, 16, fits},
    {id::launcher_debug, "ZELKOR_LAUNCHER_DEBUG", exists, 0, defined},
    {id::app_exe, "ZELKOR_APP_EXE", wide, 260, fits},
    {id::webview2_data, "ZELKOR_WEBVIEW2_DATA", wide, 260, fits},
    {id::browser_arguments, "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", wide, 2048, fits},
    {id::user_profile, "USERPROFILE", wide, 260, fits},
};

constexpr bool table_is_in_id_order() {
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        if (static_cast<std::size_t>(kTable[i].id) != i) return false;
    return std::size(kTable) == static_cast<std::size_t>(id::user_profile) + 1;
}
static_assert(table_is_in_id_order(), "one row per env_id, in env_id order");

} // namespace

std::span<const env_setting> env_table() {
    return kTable;
}

const env_setting& setting_of(env_id which) {
    return kTable[static_cast<std::size_t>(which)];
}

bool read_result_counts(const env_setting& setting, std::uint32_t result) {
    switch (setting.reading) {
    case ansi:
    case wide:
        return result >= 1 && result < setting.buffer;
    case exists:
    case any_length:
        return result != 0;
    }
    return false;
}

bool value_accepted(const env_setting& setting, std::string_view value) {
    switch (setting.accepts) {
    case fits:
    case defined:
        return true;
    case exactly_one:
        return value == "1";
    case first_char_one:
        return value.starts_with('1');
    case non_empty:
        return !value.empty();
    }
    return false;
}

start_settings start_settings_from(const env_lookup& lookup) {
    start_settings s;
    if (auto debug = lookup(id::debug)) {
        s.debug = true;
        s.open_dev_tools = *debug == "open";
    }
    s.browser_keys = lookup(id::browser_accel).has_value();
    s.no_main_window = lookup(id::no_main_window).has_value();
    s.transparent = lookup(id::transparent).has_value();
    s.no_redirection_bitmap = lookup(id::transparent_exists).has_value();
    s.accessory = lookup(id::activation) == "accessory";
    s.defer_show = lookup(id::defer_show).has_value();
    s.icon_path = lookup(id::icon).value_or("");
    s.inject_script = lookup(id::inject).value_or("");
    if (auto downloads = lookup(id::downloads)) {
        if (*downloads == "deny") s.downloads = download_policy::deny;
        if (*downloads == "ask") s.downloads = download_policy::ask;
    }
    s.popups = lookup(id::popups) == "window" ? popup_policy::window : popup_policy::external;
    if (auto autodlg = lookup(id::test_autodlg)) {
        s.autodlg_armed = true;
        s.autodlg_ok = *autodlg == "ok";
    }
    return s;
}

} // namespace zelkor
