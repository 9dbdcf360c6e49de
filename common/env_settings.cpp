/*
 * Holds the table of environment variables and the rules that turn a raw read into a setting. A
 * value must first count by its length (read_result_counts) and then be accepted by its text
 * (value_accepted). start_settings_from expects a lookup that has applied both, and never touches
 * the environment itself.
 */
#include "common/env_settings.h"

namespace zelkor {
namespace {

using enum EnvReading;
using enum EnvAccepts;
using Id = EnvId;

// ZELKOR_TRANSPARENT has two rows with different rules: "0" satisfies transparent_exists but not
// transparent, "1" satisfies both.
constexpr EnvSetting kTable[] = {
    {Id::pipe_token, "ZELKOR_PIPE_TOKEN", ansi, 128, fits, true},
    {Id::debug, "ZELKOR_DEBUG", ansi, 8, fits},
    {Id::browser_accel, "ZELKOR_BROWSERACCEL", ansi, 8, first_char_one},
    {Id::no_main_window, "ZELKOR_NO_MAIN_WINDOW", ansi, 4, exactly_one},
    {Id::transparent_exists, "ZELKOR_TRANSPARENT", exists, 0, defined},
    {Id::transparent, "ZELKOR_TRANSPARENT", ansi, 8, first_char_one},
    {Id::icon, "ZELKOR_ICON", ansi, 260, fits},
    {Id::activation, "ZELKOR_ACTIVATION", ansi, 64, fits},
    // Also read with an 8-byte buffer; only "1" counts, which fits both.
    {Id::defer_show, "ZELKOR_DEFER_SHOW", ansi, 64, exactly_one},
    {Id::inject, "ZELKOR_INJECT", any_length, 0, non_empty},
    {Id::user_agent, "ZELKOR_UA", ansi, 2048, fits},
    {Id::downloads, "ZELKOR_DOWNLOADS", ansi, 16, fits},
    {Id::popups, "ZELKOR_POPUPS", ansi, 16, fits},
    {Id::test_autodlg, "ZELKOR_TEST_AUTODLG", ansi, 16, fits},
    {Id::launcher_debug, "ZELKOR_LAUNCHER_DEBUG", exists, 0, defined},
    {Id::app_exe, "ZELKOR_APP_EXE", wide, 260, fits},
    {Id::webview2_data, "ZELKOR_WEBVIEW2_DATA", wide, 260, fits},
    {Id::browser_arguments, "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", wide, 2048, fits},
    {Id::user_profile, "USERPROFILE", wide, 260, fits},
};

// setting_of indexes the table by id, so a misplaced row would answer for another variable. The
// size check relies on user_profile being the last EnvId.
constexpr bool table_is_in_id_order() {
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        if (static_cast<std::size_t>(kTable[i].id) != i) return false;
    return std::size(kTable) == static_cast<std::size_t>(Id::user_profile) + 1;
}
static_assert(table_is_in_id_order(), "one row per EnvId, in EnvId order");

} // namespace

std::span<const EnvSetting> env_table() {
    return kTable;
}

const EnvSetting& setting_of(EnvId which) {
    return kTable[static_cast<std::size_t>(which)];
}

bool read_result_counts(const EnvSetting& setting, std::uint32_t result) {
    switch (setting.reading) {
    case ansi:
    case wide:
        // With an 8-byte buffer, seven characters return 7 and count; eight return 9, the size
        // needed with the null, and do not.
        return result >= 1 && result < setting.buffer;
    case exists:
    case any_length:
        // A size query gives 1 for a defined but empty variable, so that counts here; non_empty is
        // what refuses it later.
        return result != 0;
    }
    return false;
}

bool value_accepted(const EnvSetting& setting, std::string_view value) {
    switch (setting.accepts) {
    case fits:
    case defined:
        return true;
    case exactly_one:
        return value == "1";
    case first_char_one:
        // "1x" passes here but not under exactly_one.
        return value.starts_with('1');
    case non_empty:
        return !value.empty();
    }
    return false;
}

StartSettings start_settings_from(const EnvLookup& lookup) {
    StartSettings s;
    // Any value that fits turns debugging on, even "0".
    if (auto debug = lookup(Id::debug)) {
        s.debug = true;
        s.open_dev_tools = *debug == "open";
    }
    // Presence is enough for the flags whose rows demand a "1": the lookup gives nothing for other
    // values.
    s.browser_keys = lookup(Id::browser_accel).has_value();
    s.no_main_window = lookup(Id::no_main_window).has_value();
    s.transparent = lookup(Id::transparent).has_value();
    s.no_redirection_bitmap = lookup(Id::transparent_exists).has_value();
    // An empty optional compares unequal to any text, so unset means false.
    s.accessory = lookup(Id::activation) == "accessory";
    s.defer_show = lookup(Id::defer_show).has_value();
    s.icon_path = lookup(Id::icon).value_or("");
    s.inject_script = lookup(Id::inject).value_or("");
    // Any other value keeps the automatic policy.
    if (auto downloads = lookup(Id::downloads)) {
        if (*downloads == "deny") s.downloads = DownloadPolicy::deny;
        if (*downloads == "ask") s.downloads = DownloadPolicy::ask;
    }
    // When unset, the default "external" stays.
    if (auto popups = lookup(Id::popups)) s.popup_policy = *popups;
    if (auto autodlg = lookup(Id::test_autodlg)) {
        s.autodlg_armed = true;
        s.autodlg_ok = *autodlg == "ok";
    }
    s.app_exe = lookup(Id::app_exe).value_or("");
    return s;
}

} // namespace zelkor
