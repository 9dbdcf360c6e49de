/*
 * Runs the environment readers against the variables of the live process, at the same boundaries
 * that the table sets. Most tests set a variable through ScopedEnv, call read_setting,
 * read_setting_wide or read_start_settings, and get the old value back when the scope ends. The
 * environment is shared by the whole process, so a value left behind would reach later tests.
 */
#include "common/env_settings_win.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace zelkor::launcher {
namespace {

using Id = EnvId;

// Sets one variable for the duration of a case and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Without a buffer the call returns the length plus the terminator, or 0 when the variable
        // is not defined. An empty variable gives 1 and is therefore remembered as set.
        const DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
        if (n) {
            old_.resize(n);
            // The second call returns the length without the terminator, which trims the string:
            // "open" is sized to 5 first and then to 4.
            old_.resize(GetEnvironmentVariableA(name, old_.data(), n));
            had_ = true;
        }
        SetEnvironmentVariableA(name, value);
    }
    // A null value removes the variable, so one that was unset before does not come back as an
    // empty one.
    ~ScopedEnv() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }
    // A copy would put the old value back a second time, possibly over a newer one.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name has to outlive this object.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(EnvReader, ReadsAsTheTableSaysAtTheBoundaries) {
    const struct {
        EnvId which;
        std::optional<std::string> value; // nothing: unset
        // For settings read by existence an empty string means present, and nothing means not set.
        std::optional<std::string> expected;
    } cases[] = {
        {Id::debug, "open", "open"},
        {Id::debug, "1234567", "1234567"},
        {Id::debug, "12345678", std::nullopt},
        {Id::debug, std::nullopt, std::nullopt},
        {Id::no_main_window, "1", "1"},
        {Id::no_main_window, "1 ", std::nullopt},
        {Id::no_main_window, "true", std::nullopt},
        {Id::transparent, "0", std::nullopt},
        {Id::transparent_exists, "0", ""},
        {Id::transparent, "1abc", "1abc"},
        {Id::transparent, "1abcdefg", std::nullopt},
        {Id::transparent_exists, "1abcdefg", ""},
        {Id::transparent_exists, std::nullopt, std::nullopt},
        {Id::icon, std::string(259, 'i'), std::string(259, 'i')},
        {Id::icon, std::string(260, 'i'), std::nullopt},
        {Id::user_agent, std::string(2047, 'u'), std::string(2047, 'u')},
        {Id::user_agent, std::string(2048, 'u'), std::nullopt},
        {Id::inject, std::string(30000, 's'), std::string(30000, 's')},
        {Id::inject, std::nullopt, std::nullopt},
        {Id::launcher_debug, "x", ""},
        {Id::launcher_debug, "", ""}, // Windows keeps empty variables defined
        {Id::launcher_debug, std::nullopt, std::nullopt},
        {Id::defer_show, "yes", std::nullopt},
        {Id::defer_show, "1", "1"},
    };
    for (const auto& c : cases) {
        const EnvSetting& s = setting_of(c.which);
        // The name is handed over as a C string, so the table's names have to end in a null. The
        // object lives for one pass of the loop, which restores the variable before the next case.
        ScopedEnv env(s.name.data(), c.value ? c.value->c_str() : nullptr);
        const auto got = read_setting(c.which);
        // Sizes, not the long values themselves, go into the failure message.
        EXPECT_TRUE(got == c.expected)
            << s.name << " of " << (c.value ? c.value->size() : 0) << " bytes gave "
            << (got ? std::to_string(got->size()) + " bytes" : "nothing");
    }
}

TEST(EnvReader, WideSettingsCountUtf16Units) {
    // 'é' is one UTF-16 unit but two UTF-8 bytes: the limit is in units.
    const std::wstring fits = L"C:\\" + std::wstring(256, L'\u00e9');
    const std::wstring too_long = fits + L"x";
    const auto name = L"ZELKOR_APP_EXE";
    const DWORD had = GetEnvironmentVariableW(name, nullptr, 0);
    // The test removes the variable at its end and does not restore it, so it must not start with
    // a value that would be lost.
    ASSERT_EQ(had, 0u) << "the test process should not carry ZELKOR_APP_EXE";
    SetEnvironmentVariableW(name, fits.c_str());
    EXPECT_EQ(read_setting_wide(Id::app_exe), fits);
    std::string fits_utf8 = "C:\\";
    for (int i = 0; i < 256; ++i)
        fits_utf8 += "\xc3\xa9";
    EXPECT_EQ(read_setting(Id::app_exe), fits_utf8);
    SetEnvironmentVariableW(name, too_long.c_str());
    EXPECT_EQ(read_setting_wide(Id::app_exe), std::nullopt);
    EXPECT_EQ(read_setting(Id::app_exe), std::nullopt);
    SetEnvironmentVariableW(name, nullptr);
    EXPECT_EQ(read_setting_wide(Id::debug), std::nullopt) << "not a wide setting";
}

TEST(EnvReader, TheTokenIsNeverReadThroughTheTable) {
    // The variable really is set, so getting nothing back means that the readers refuse it, not
    // that it is absent.
    ScopedEnv token("ZELKOR_PIPE_TOKEN", "secret-token");
    EXPECT_EQ(read_setting(Id::pipe_token), std::nullopt);
    EXPECT_EQ(read_setting_wide(Id::pipe_token), std::nullopt);
}

TEST(EnvReader, StartSettingsComeFromTheLiveEnvironment) {
    ScopedEnv debug("ZELKOR_DEBUG", "open");
    ScopedEnv transparent("ZELKOR_TRANSPARENT", "0");
    ScopedEnv downloads("ZELKOR_DOWNLOADS", "ask");
    // The other variables keep whatever the process carries, so the checks below look only at
    // fields that follow from the three set here.
    const StartSettings s = read_start_settings();
    EXPECT_TRUE(s.debug && s.open_dev_tools);
    EXPECT_TRUE(s.no_redirection_bitmap);
    EXPECT_FALSE(s.transparent);
    EXPECT_EQ(s.downloads, DownloadPolicy::ask);
}

} // namespace
} // namespace zelkor::launcher
