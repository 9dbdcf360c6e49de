/*
 * Checks the table of environment settings, and the start settings derived from it, without
 * touching the real environment. lookup_in turns a map of names and values into a lookup: it finds
 * the table row, models the size the system call would return with api_result, and gives the value
 * only if read_result_counts and value_accepted both agree. start_settings_from takes that lookup,
 * so a raw string can be followed through to a flag or policy. The tests on the table itself ask
 * the two rules directly, with a hand-written result or value.
 */
#include "common/env_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace zelkor::launcher {
namespace {

using Id = EnvId;

// What GetEnvironmentVariable returns for a value read into `buffer` units:
// the length when it fits, else the size it needs (length + 1); 0 for empty.
std::uint32_t api_result(const EnvSetting& s, std::string_view value) {
    const auto n = static_cast<std::uint32_t>(value.size());
    // These two readings get the size including the terminator, so a variable that is set but
    // empty gives 1 and still differs from one that is not set, which gives 0.
    if (s.reading == EnvReading::exists || s.reading == EnvReading::any_length) return n + 1;
    // The terminator has to fit too, so a length equal to the buffer is already too long. With a
    // buffer of 8, seven characters return 7 and eight return 9.
    return n < s.buffer ? n : n + 1;
}

// The environment as the launcher sees it through the table's rules.
EnvLookup lookup_in(const std::map<std::string, std::string>& env) {
    // The lambda holds its own copy of the map, so the lookup stays valid after the argument,
    // often a temporary, is gone.
    return [env](EnvId which) -> std::optional<std::string> {
        const EnvSetting& s = setting_of(which);
        auto it = env.find(std::string(s.name));
        if (it == env.end()) return std::nullopt;
        if (!read_result_counts(s, api_result(s, it->second)) || !value_accepted(s, it->second))
            return std::nullopt;
        // The stored text comes back even for a setting read by existence, where the live reader
        // is expected to give an empty string. Code that uses such a setting should look only at
        // whether there is a value.
        return it->second;
    };
}

TEST(EnvTable, BufferedReadsCountOnlyLengthsThatFit) {
    // The rows sit on both sides of each limit. For a buffer of 128, api_result jumps from 127 to
    // 129, yet a result of exactly 128 has to be refused as well.
    const struct {
        EnvId which;
        std::uint32_t result;
        bool counts;
    } cases[] = {
        {Id::pipe_token, 0, false},
        {Id::pipe_token, 1, true},
        {Id::pipe_token, 127, true},
        {Id::pipe_token, 128, false},
        {Id::pipe_token, 129, false},
        {Id::debug, 7, true},
        {Id::debug, 8, false},
        {Id::no_main_window, 3, true},
        {Id::no_main_window, 4, false},
        {Id::icon, 259, true},
        {Id::icon, 260, false},
        {Id::user_agent, 2047, true},
        {Id::user_agent, 2048, false},
        {Id::downloads, 15, true},
        {Id::downloads, 16, false},
        {Id::app_exe, 259, true},
        {Id::app_exe, 260, false},
        {Id::browser_arguments, 2047, true},
        {Id::browser_arguments, 2048, false},
        {Id::launcher_debug, 1, true},
        {Id::launcher_debug, 0, false},
        {Id::inject, 100001, true},
        {Id::inject, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_result_counts(setting_of(c.which), c.result), c.counts)
            << setting_of(c.which).name << " result " << c.result;
}

TEST(EnvTable, ValueRules) {
    // The rules differ by row: no_main_window takes "1" but not "1 ", while browser_accel and
    // transparent also take longer values that begin with 1, such as "10" and "1yes". The
    // activation row accepts "Accessory", and it is the later comparison in start_settings_from
    // that does not match the capital letter.
    const struct {
        EnvId which;
        std::string value;
        bool accepted;
    } cases[] = {
        {Id::no_main_window, "1", true},
        {Id::no_main_window, "1 ", false},
        {Id::no_main_window, "true", false},
        {Id::no_main_window, "0", false},
        {Id::browser_accel, "1", true},
        {Id::browser_accel, "10", true},
        {Id::browser_accel, "0", false},
        {Id::transparent, "1yes", true},
        {Id::transparent, "0", false},
        {Id::transparent_exists, "0", true},
        {Id::transparent_exists, "", true},
        {Id::defer_show, "1", true},
        {Id::defer_show, "yes", false},
        {Id::inject, "", false},
        {Id::inject, "x", true},
        {Id::activation, "Accessory", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_accepted(setting_of(c.which), c.value), c.accepted)
            << setting_of(c.which).name << "=" << c.value;
}

TEST(EnvTable, NamesAndTheSecretToken) {
    for (const auto& s : env_table()) {
        EXPECT_EQ(s.secret, s.id == Id::pipe_token) << s.name;
        const bool buffered = s.reading == EnvReading::ansi || s.reading == EnvReading::wide;
        // A real buffer size and a buffered reading go together in both directions, so a new row
        // that has one without the other fails here.
        EXPECT_EQ(s.buffer > 1, buffered) << s.name;
    }
    // Two ids share one variable, so that it can be judged once by its content and once by its
    // mere presence.
    EXPECT_EQ(setting_of(Id::transparent).name, setting_of(Id::transparent_exists).name);
}

TEST(StartSettings, DerivedFromTheEnvironment) {
    using Env = std::map<std::string, std::string>;
    // An empty map stands for an environment with none of the variables set, which pins down the
    // defaults.
    const StartSettings none = start_settings_from(lookup_in({}));
    EXPECT_FALSE(none.debug || none.browser_keys || none.no_main_window || none.transparent ||
                 none.no_redirection_bitmap || none.accessory || none.defer_show ||
                 none.autodlg_armed);
    EXPECT_EQ(none.downloads, DownloadPolicy::automatic);
    EXPECT_EQ(none.popup_policy, "external");

    // The developer tools need the exact word "open", while debug itself comes on for other values
    // that fit, such as "openx".
    auto open = start_settings_from(lookup_in(Env{{"ZELKOR_DEBUG", "open"}}));
    EXPECT_TRUE(open.debug && open.open_dev_tools);
    auto openx = start_settings_from(lookup_in(Env{{"ZELKOR_DEBUG", "openx"}}));
    EXPECT_TRUE(openx.debug && !openx.open_dev_tools);
    // Eight characters do not fit the buffer, so the variable reads as if it were not set.
    EXPECT_FALSE(start_settings_from(lookup_in(Env{{"ZELKOR_DEBUG", "12345678"}})).debug);

    // The value "0" fails the content rule but passes the presence rule, so one variable sets one
    // flag and leaves the other off.
    auto zero = start_settings_from(lookup_in(Env{{"ZELKOR_TRANSPARENT", "0"}}));
    EXPECT_TRUE(zero.no_redirection_bitmap);
    EXPECT_FALSE(zero.transparent);
    auto long_one =
        start_settings_from(lookup_in(Env{{"ZELKOR_TRANSPARENT", "1" + std::string(7, 'x')}}));
    EXPECT_TRUE(long_one.no_redirection_bitmap);
    EXPECT_FALSE(long_one.transparent) << "a value of 8 bytes is not looked at";
    EXPECT_TRUE(start_settings_from(lookup_in(Env{{"ZELKOR_TRANSPARENT", "1"}})).transparent);

    // The value begins with 1, so its content would pass. It is the length of 8 that turns it
    // down.
    EXPECT_FALSE(
        start_settings_from(lookup_in(Env{{"ZELKOR_BROWSERACCEL", "1" + std::string(7, '1')}}))
            .browser_keys);
    EXPECT_FALSE(start_settings_from(lookup_in(Env{{"ZELKOR_ACTIVATION", "Accessory"}})).accessory);
    EXPECT_TRUE(start_settings_from(lookup_in(Env{{"ZELKOR_ACTIVATION", "accessory"}})).accessory);
    EXPECT_FALSE(start_settings_from(lookup_in(Env{{"ZELKOR_DEFER_SHOW", "yes"}})).defer_show);
    EXPECT_TRUE(start_settings_from(lookup_in(Env{{"ZELKOR_DEFER_SHOW", "1"}})).defer_show);

    // Matching is by exact case, and a value that matches no policy falls back to automatic
    // instead of being an error.
    const std::pair<std::string, DownloadPolicy> downloads[] = {
        {"deny", DownloadPolicy::deny},
        {"ask", DownloadPolicy::ask},
        {"Deny", DownloadPolicy::automatic},
        {"whatever", DownloadPolicy::automatic},
        {std::string(16, 'd'), DownloadPolicy::automatic},
    };
    for (const auto& [value, policy] : downloads)
        EXPECT_EQ(start_settings_from(lookup_in(Env{{"ZELKOR_DOWNLOADS", value}})).downloads,
                  policy)
            << value;
    // The popup policy is kept as written; what does not count reads as "external".
    const std::pair<std::string, std::string> popups[] = {
        {"window", "window"},
        {"windows", "windows"},
        {"popup", "popup"},
        {std::string(15, 'p'), std::string(15, 'p')},
        {std::string(16, 'p'), "external"},
        {"", "external"},
    };
    for (const auto& [value, policy] : popups)
        EXPECT_EQ(start_settings_from(lookup_in(Env{{"ZELKOR_POPUPS", value}})).popup_policy,
                  policy)
            << value;

    // Both words arm the automatic answer, and autodlg_ok tells which of the two it is.
    auto ok = start_settings_from(lookup_in(Env{{"ZELKOR_TEST_AUTODLG", "ok"}}));
    EXPECT_TRUE(ok.autodlg_armed && ok.autodlg_ok);
    auto cancel = start_settings_from(lookup_in(Env{{"ZELKOR_TEST_AUTODLG", "cancel"}}));
    EXPECT_TRUE(cancel.autodlg_armed && !cancel.autodlg_ok);

    // 259 characters are the most that fit. One more leaves the path empty, not cut short.
    const std::string icon(259, 'i');
    EXPECT_EQ(start_settings_from(lookup_in(Env{{"ZELKOR_ICON", icon}})).icon_path, icon);
    EXPECT_EQ(start_settings_from(lookup_in(Env{{"ZELKOR_ICON", icon + "i"}})).icon_path, "");
    // The script is read at any length: 100000 characters give a result of 100001, which counts.
    const std::string script(100000, 's');
    EXPECT_EQ(start_settings_from(lookup_in(Env{{"ZELKOR_INJECT", script}})).inject_script, script);
}

} // namespace
} // namespace zelkor::launcher
