#include "common/env_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace zelkor::launcher {
namespace {

using id = env_id;

// What GetEnvironmentVariable returns for a value read into `buffer` units:
// the length when it fits, else the size it needs (length + 1); 0 for empty.
std::uint32_t api_result(const env_setting& s, std::string_view value) {
    const auto n = static_cast<std::uint32_t>(value.size());
    if (s.reading == env_reading::exists || s.reading == env_reading::any_length) return n + 1;
    return n < s.buffer ? n : n + 1;
}

// The environment as the launcher sees it through the table's rules.
env_lookup lookup_in(const std::map<std::string, std::string>& env) {
    return [env](env_id which) -> std::optional<std::string> {
        const env_setting& s = setting_of(which);
        auto it = env.find(std::string(s.name));
        if (it == env.end()) return std::nullopt;
        if (!read_result_counts(s, api_result(s, it->second)) || !value_accepted(s, it->second))
            return std::nullopt;
        return it->second;
    };
}

TEST(EnvTable, BufferedReadsCountOnlyLengthsThatFit) {
    const struct {
        env_id which;
        std::uint32_t result;
        bool counts;
    } cases[] = {
        {id::pipe_token, 0, false},
        {id::pipe_token, 1, true},
        {id::pipe_token, 127, true},
        {id::pipe_token, 128, false},
        {id::pipe_token, 129, false},
        {id::debug, 7, true},
        {id::debug, 8, false},
        {id::no_main_window, 3, true},
        {id::no_main_window, 4, false},
        {id::icon, 259, true},
        {id::icon, 260, false},
        {id::user_agent, 2047, true},
        {id::user_agent, 2048, false},
        {id::downloads, 15, true},
        {id::downloads, 16, false},
        {id::app_exe, 259, true},
        {id::app_exe, 260, false},
        {id::browser_arguments, 2047, true},
        {id::browser_arguments, 2048, false},
        {id::launcher_debug, 1, true},
        {id::launcher_debug, 0, false},
        {id::inject, 100001, true},
        {id::inject, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_result_counts(setting_of(c.which), c.result), c.counts)
            << setting_of(c.which).name << " result " << c.result;
}

TEST(EnvTable, ValueRules) {
    const struct {
        env_id which;
        std::string value;
        bool accepted;
    } cases[] = {
        {id::no_main_window, "1", true},
        {id::no_main_window, "1 ", false},
        {id::no_main_window, "true", false},
        {id::no_main_window, "0", false},
        {id::browser_accel, "1", true},
        {id::browser_accel, "10", true},
        {id::browser_accel, "0", false},
        {id::transparent, "1yes", true},
        {id::transparent, "0", false},
        {id::transparent_exists, "0", true},
        {id::transparent_exists, "", true},
        {id::defer_show, "1", true},
        {id::defer_show, "yes", false},
        {id::inject, "", false},
        {id::inject, "x", true},
        {id::activation, "Accessory", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_accepted(setting_of(c.which), c.value), c.accepted)
            << setting_of(c.which).name << "=" << c.value;
}

TEST(EnvTable, NamesAndTheSecretToken) {
    for (const auto& s : env_table()) {
        EXPECT_EQ(s.secret, s.id == id::pipe_token) << s.name;
        const bool buffered = s.reading == env_reading::ansi || s.reading == env_reading::wide;
        EXPECT_EQ(s.buffer > 1, buffered) << s.name;
    }
    EXPECT_EQ(setting_of(id::transparent).name, setting_of(id::transparent_exists).name);
}

TEST(StartSettings, DerivedFromTheEnvironment) {
    using env = std::map<std::string, std::string>;
    const start_settings none = start_settings_from(lookup_in({}));
    EXPECT_FALSE(none.debug || none.browser_keys || none.no_main_window || none.transparent ||
                 none.no_redirection_bitmap || none.accessory || none.defer_show ||
                 none.autodlg_armed);
    EXPECT_EQ(none.downloads, download_policy::automatic);
    EXPECT_EQ(none.popups, popup_policy::external);

    auto open = start_settings_from(lookup_in(env{{"ZELKOR_DEBUG", "open"}}));
    EXPECT_TRUE(open.debug && open.open_dev_tools);
    auto openx = start_settings_from(lookup_in(env{{"ZELKOR_DEBUG", "openx"}}));
    EXPECT_TRUE(openx.debug && !openx.open_dev_tools);
    EXPECT_FALSE(start_settings_from(lookup_in(env{{"ZELKOR_DEBUG", "12345678"}})).debug);

    auto zero = start_settings_from(lookup_in(env{{"ZELKOR_TRANSPARENT", "0"}}));
    EXPECT_TRUE(zero.no_redirection_bitmap);
    EXPECT_FALSE(zero.transparent);
    auto long_one =
        start_settings_from(lookup_in(env{{"ZELKOR_TRANSPARENT", "1" + std::string(7, 'x')}}));
    EXPECT_TRUE(long_one.no_redirection_bitmap);
    EXPECT_FALSE(long_one.transparent) << "a value of 8 bytes is not looked at";
    EXPECT_TRUE(start_settings_from(lookup_in(env{{"ZELKOR_TRANSPARENT", "1"}})).transparent);

    EXPECT_FALSE(
        start_settings_from(lookup_in(env{{"ZELKOR_BROWSERACCEL", "1" + std::string(7, '1')}}))
            .browser_keys);
    EXPECT_FALSE(start_settings_from(lookup_in(env{{"ZELKOR_ACTIVATION", "Accessory"}})).accessory);
    EXPECT_TRUE(start_settings_from(lookup_in(env{{"ZELKOR_ACTIVATION", "accessory"}})).accessory);
    EXPECT_FALSE(start_settings_from(lookup_in(env{{"ZELKOR_DEFER_SHOW", "yes"}})).defer_show);
    EXPECT_TRUE(start_settings_from(lookup_in(env{{"ZELKOR_DEFER_SHOW", "1"}})).defer_show);

    const std::pair<std::string, download_policy> downloads[] = {
        {"deny", download_policy::deny},
        {"ask", download_policy::ask},
        {"Deny", download_policy::automatic},
        {"whatever", download_policy::automatic},
        {std::string(16, 'd'), download_policy::automatic},
    };
    for (const auto& [value, policy] : downloads)
        EXPECT_EQ(start_settings_from(lookup_in(env{{"ZELKOR_DOWNLOADS", value}})).downloads,
                  policy)
            << value;
    EXPECT_EQ(start_settings_from(lookup_in(env{{"ZELKOR_POPUPS", "window"}})).popups,
              popup_policy::window);
    EXPECT_EQ(start_settings_from(lookup_in(env{{"ZELKOR_POPUPS", "windows"}})).popups,
              popup_policy::external);

    auto ok = start_settings_from(lookup_in(env{{"ZELKOR_TEST_AUTODLG", "ok"}}));
    EXPECT_TRUE(ok.autodlg_armed && ok.autodlg_ok);
    auto cancel = start_settings_from(lookup_in(env{{"ZELKOR_TEST_AUTODLG", "cancel"}}));
    EXPECT_TRUE(cancel.autodlg_armed && !cancel.autodlg_ok);

    const std::string icon(259, 'i');
    EXPECT_EQ(start_settings_from(lookup_in(env{{"ZELKOR_ICON", icon}})).icon_path, icon);
    EXPECT_EQ(start_settings_from(lookup_in(env{{"ZELKOR_ICON", icon + "i"}})).icon_path, "");
    const std::string script(100000, 's');
    EXPECT_EQ(start_settings_from(lookup_in(env{{"ZELKOR_INJECT", script}})).inject_script, script);
}

} // namespace
} // namespace zelkor::launcher
