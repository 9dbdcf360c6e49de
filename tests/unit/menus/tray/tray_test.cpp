// The tray's plain rules: TRAYBEGIN's fields, the tooltip's fallbacks and its
// cut, the image an icon text asks for, and what each callback does.
#include <gtest/gtest.h>

#include "menus/tray/tray_request.h"

namespace {

using namespace zelkor::tray;

TEST(TrayRequest, FieldsAndTheirDefaults) {
    using Fields = std::vector<std::string>;
    const struct {
        Fields fields;
        const char* title;
        const char* icon;
        bool third;
        const char* tooltip;
        bool left_click;
    } cases[] = {
        {{}, "", "", true, "", false},
        {{""}, "", "", true, "", false},
        {{"App", "emoji:\xe2\x98\x95", "1", "Running"},
         "App",
         "emoji:\xe2\x98\x95",
         true,
         "Running",
         false},
        {{"App", "", "0", "", "1"}, "App", "", false, "", true},
        {{"A", "i", "00", "t", "11"}, "A", "i", true, "t", false},
        {{"A", "i", "", "t", " 1"}, "A", "i", true, "t", false},
        {{"A", "i", "x", "t", "1", "extra"}, "A", "i", true, "t", true},
    };
    for (const auto& c : cases) {
        const TrayRequest r = tray_request_from(c.fields);
        SCOPED_TRACE(testing::PrintToString(c.fields));
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.third_flag, c.third);
        EXPECT_EQ(r.tooltip, c.tooltip);
        EXPECT_EQ(r.left_click_sends_click, c.left_click);
        EXPECT_FALSE(r.remove);
        EXPECT_TRUE(r.items.empty());
    }
}

TEST(TrayRequest, TipFallsBackAndIsCut) {
    const std::string long_tip(200, 'x');
    // 126 letters and an emoji: the cut falls between the emoji's two units.
    const std::string split = std::string(126, 'a') + "\xf0\x9f\x98\x80";
    const struct {
        const char* label;
        std::string tooltip, title, app;
        std::wstring tip;
    } cases[] = {
        {"tooltip", "Running", "App", "Launcher", L"Running"},
        {"title", "", "App", "Launcher", L"App"},
        {"app title", "", "", "Launcher", L"Launcher"},
        {"nothing at all", "", "", "", L""},
        {"cut to 127", long_tip, "App", "Launcher", std::wstring(127, L'x')},
        {"127 stay", std::string(127, 'y'), "", "", std::wstring(127, L'y')},
        {"a long title", "", long_tip, "", std::wstring(127, L'x')},
        {"a pair cut", split, "", "", std::wstring(126, L'a') + L"\xd83d"},
        {"non-ASCII", "Caf\xc3\xa9", "", "", L"Caf\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TrayRequest r;
        r.tooltip = c.tooltip;
        r.title = c.title;
        EXPECT_EQ(tray_tip(r, c.app), c.tip);
    }
}

TEST(TrayRequest, IconChoice) {
    const struct {
        const char* icon;
        IconChoice choice;
    } cases[] = {
        {"", {IconSource::system_default, ""}},
        {"emoji:\xe2\x98\x95", {IconSource::emoji, "\xe2\x98\x95"}},
        {"emoji:", {IconSource::emoji, ""}},
        {"sf:star.fill", {IconSource::system_default, ""}},
        {"sf:", {IconSource::system_default, ""}},
        {"C:\\icons\\tray.png", {IconSource::file, "C:\\icons\\tray.png"}},
        {"Emoji:x", {IconSource::file, "Emoji:x"}},
        {"SF:x", {IconSource::file, "SF:x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(icon_choice(c.icon), c.choice) << c.icon;
}

TEST(TrayRequest, ClickActions) {
    using enum ClickAction;
    const struct {
        unsigned notification;
        bool menu, left_sends_click;
        ClickAction action;
    } cases[] = {
        {kRightButtonUp, true, false, show_menu},
        {kRightButtonUp, true, true, show_menu},
        {kRightButtonUp, false, false, send_click},
        {kContextMenu, true, true, show_menu},
        {kContextMenu, false, true, send_click},
        {kLeftButtonUp, true, false, show_menu},
        {kLeftButtonUp, true, true, send_click},
        {kLeftButtonUp, false, false, send_click},
        {kLeftButtonUp, false, true, send_click},
        {kBalloonClick, true, false, balloon_click},
        {kBalloonClick, false, true, balloon_click},
        {0x201, true, false, none}, // button down
        {0x200, false, false, none},
        {0x204, true, true, none},
        {0x203, true, false, none},
        {0x402, true, false, none}, // balloon shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(click_action(c.notification, c.menu, c.left_sends_click), c.action)
            << std::hex << c.notification << " menu " << c.menu << " flag " << c.left_sends_click;
}

} // namespace
