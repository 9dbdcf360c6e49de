// The app identity's plain rules: the app id and shortcut name from the title,
// the window identity values, when an existing shortcut is left alone.
#include <gtest/gtest.h>

#include "common/env_settings.h"
#include "services/app_identity/app_id.h"

namespace {

using namespace zelkor::app_identity;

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

} // namespace
