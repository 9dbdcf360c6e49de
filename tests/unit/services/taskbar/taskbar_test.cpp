// The taskbar's plain rules: the app id and shortcut name from the title, the
// window identity values, when an existing shortcut is left alone, and the
// plans of ATTENTION, PROGRESS and BADGE.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/env_settings.h"
#include "services/taskbar/app_id.h"
#include "services/taskbar/taskbar_plan.h"

namespace {

using namespace zelkor::taskbar;

TEST(AppId, KeepsAsciiLettersDigitsAndThreeMarks) {
    const struct {
        const char* title;
        const wchar_t* id;
        const wchar_t* name;
    } cases[] = {
        {"Notes", L"zelkor.Notes", L"Notes"},
        {"My App 2.0", L"zelkor.MyApp2.0", L"MyApp2.0"},
        {"a-b_c.d", L"zelkor.a-b_c.d", L"a-b_c.d"},
        {"r\xc3\xa9sum\xc3\xa9!", L"zelkor.rsum", L"rsum"},  // é's bytes are dropped
        {"\xd0\x9f\xd1\x80\xd0\xb8", L"zelkor.app", L"app"}, // only Cyrillic
        {"", L"zelkor.app", L"app"},
        {" /\\:*?\"<>|", L"zelkor.app", L"app"},
        {"Tab\there", L"zelkor.Tabhere", L"Tabhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(app_id(c.title), c.id);
        EXPECT_EQ(shortcut_name(c.title), c.name);
    }
}

TEST(AppId, WindowIdentityValues) {
    const WindowIdentity identity = window_identity("My \xc3\x84pp", L"C:\\Apps\\my app.exe");
    EXPECT_EQ(identity.app_id, L"zelkor.Mypp");
    EXPECT_EQ(identity.relaunch_command, L"\"C:\\Apps\\my app.exe\"");
    EXPECT_EQ(identity.display_name, L"My \u00c4pp");
    EXPECT_EQ(identity.icon_resource, L"C:\\Apps\\my app.exe,0");
}

TEST(AppId, ShortcutIsUpToDateOnlyWithTheSamePathAndExactlyTheId) {
    const std::wstring target = L"C:\\Apps\\Notes.exe";
    const std::wstring id = L"zelkor.Notes";
    const struct {
        const char* label;
        std::wstring raw_path;
        std::optional<std::wstring> stored_id;
        bool up_to_date;
    } cases[] = {
        {"same", target, id, true},
        {"path in other case", L"c:\\apps\\NOTES.EXE", id, true},
        {"other path", L"C:\\Apps\\Notes2.exe", id, false},
        {"path prefix", L"C:\\Apps\\Notes.ex", id, false},
        {"id in other case", target, std::wstring(L"zelkor.notes"), false},
        {"no id stored", target, std::nullopt, false},
        {"empty id", target, std::wstring(), false},
        {"nothing read", L"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<std::wstring_view> stored;
        if (c.stored_id) stored = *c.stored_id;
        EXPECT_EQ(shortcut_up_to_date(c.raw_path, stored, target, id), c.up_to_date);
    }
}

TEST(AppId, AppExecutableIsAStartSetting) {
    auto with = [](std::optional<std::string> value) {
        return zelkor::start_settings_from(
            [value](zelkor::EnvId which) -> std::optional<std::string> {
                if (which == zelkor::EnvId::app_exe) return value;
                return std::nullopt;
            });
    };
    EXPECT_EQ(with("C:\\Apps\\Notes.exe").app_exe, "C:\\Apps\\Notes.exe");
    EXPECT_EQ(with(std::nullopt).app_exe, "");
}

TEST(TaskbarPlan, AttentionFlashes) {
    const struct {
        int number;
        FlashPlan plan;
    } cases[] = {
        {0, {32, 15, 3, 0}},
        {1, {32, 7, 20, 0}},
        {-4, {32, 7, 20, 0}},
        {2000000000, {32, 7, 20, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flash_plan(c.number), c.plan) << c.number;
}

TEST(TaskbarPlan, ProgressIsAFractionOfAThousand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        ProgressPlan plan;
    } cases[] = {
        {0.25, {true, 250, 1000}},   {0.5, {true, 500, 1000}}, {0, {true, 0, 1000}},
        {1, {true, 1000, 1000}},     {3, {true, 1000, 1000}},  {inf, {true, 1000, 1000}},
        {0.9999, {true, 999, 1000}}, {-1, {false, 0, 1000}},   {-0.001, {false, 0, 1000}},
        {-inf, {false, 0, 1000}},    {nan, {false, 0, 1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progress_plan(c.value), c.plan) << c.value;
}

TEST(TaskbarPlan, BadgeTextSizeAndFont) {
    const struct {
        const char* text;
        int metric;
        BadgePlan plan;
    } cases[] = {
        {"7", 16, {L"7", 16, -11}},
        {"42", 16, {L"42", 16, -8}},
        {"100", 16, {L"\u2022", 16, -11}},
        {"7", 24, {L"7", 24, -16}},
        {"42", 24, {L"42", 24, -12}},
        {"7", 0, {L"7", 16, -11}},
        {"7", -3, {L"7", 16, -11}},
        {"\xf0\x9f\x98\x80", 16, {L"\xd83d\xde00", 16, -8}}, // one emoji, two UTF-16 units
        {"\xc3\xa9", 16, {L"\u00e9", 16, -11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BadgePlan got = badge_plan(c.text, c.metric);
        EXPECT_EQ(got, c.plan);
    }
}

TEST(TaskbarPlan, BadgeAlphaFollowsColour) {
    std::vector<std::uint32_t> pixels = {0x00000000, 0x00D64541, 0x00FFFFFF, 0x00000001,
                                         0x00010000, 0x7F000000, 0x12345678};
    alpha_from_colour(pixels);
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0x00000000, 0xFFD64541, 0xFFFFFFFF, 0xFF000001,
                                                  0xFF010000, 0x00000000, 0xFF345678}));
}

} // namespace
