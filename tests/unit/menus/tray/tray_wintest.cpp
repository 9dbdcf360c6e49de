// The tray icon's state on this process's own window (Wine lets no other
// process read a menu): the menu a block builds without its role items, the
// record's identity and tip, the icon's fallbacks, and removal. The icon
// really goes into the display's notification area meanwhile.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "common/ui_ids.h"
#include "tests/support/icon_probe.h"
#include "tests/support/installed_areas.h"
#include "tests/support/test_window.h"
#include "menus/tray/tray_icon.h"
#include "windows/window_state.h"

namespace {

using namespace zelkor;
using zelkor::menus::MenuItem;

HWND owner_window() {
    static const HWND owner = test_support::process_owner_window(L"ZelkorTrayTest", L"tray owner");
    return owner;
}

host::Context& tray_context() {
    host::Context& context = test_support::installed_areas();
    context.facts.owner_window = owner_window();
    context.facts.app_name = "Tray unit test";
    return context;
}

MenuItem leaf(const char* id) {
    MenuItem item;
    item.id = id;
    item.label = id;
    return item;
}

std::vector<std::wstring> menu_texts(HMENU menu) {
    std::vector<std::wstring> texts;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        texts.push_back(text[0] ? text : L"-");
    }
    return texts;
}

TEST(TrayIcon, BlockMenuRecordAndRemoval) {
    host::Context& context = tray_context();
    tray::TrayIcon icon(context.facts);
    tray::TrayRequest request;
    request.title = "Title";
    MenuItem role;
    role.role = "standard";
    MenuItem separator;
    separator.separator = true;
    MenuItem sub = leaf("more");
    sub.children = {leaf("deep"), role};
    request.items = {leaf("open"), role, separator, sub, leaf("quit")};
    icon.apply(request);

    EXPECT_TRUE(icon.present());
    EXPECT_TRUE(zelkor::windows::tray_icon_shown());
    HMENU menu = icon.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu_texts(menu), (std::vector<std::wstring>{L"open", L"-", L"more", L"quit"}))
        << "role items stay out of the tray menu";
    EXPECT_EQ(menu_texts(GetSubMenu(menu, 2)), std::vector<std::wstring>{L"deep"});

    const NOTIFYICONDATAW& record = icon.record();
    EXPECT_EQ(record.cbSize, 976u);
    EXPECT_EQ(record.hWnd, owner_window());
    EXPECT_EQ(record.uID, 1u);
    EXPECT_EQ(record.uFlags, 7u);
    EXPECT_EQ(record.uCallbackMessage, 0x8002u);
    EXPECT_EQ(record.uCallbackMessage, kTrayCallbackMessage);
    EXPECT_STREQ(record.szTip, L"Title");
    EXPECT_EQ(record.hIcon, LoadIconW(nullptr, IDI_APPLICATION));

    // A block without items drops the menu; a long tooltip is cut.
    tray::TrayRequest plain;
    plain.tooltip = std::string(200, 't');
    icon.apply(plain);
    EXPECT_EQ(icon.menu(), nullptr);
    EXPECT_EQ(std::wstring(icon.record().szTip), std::wstring(127, L't'));

    tray::TrayRequest removal;
    removal.remove = true;
    for (int twice = 0; twice < 2; ++twice) {
        icon.apply(removal);
        EXPECT_FALSE(icon.present());
        EXPECT_FALSE(zelkor::windows::tray_icon_shown());
        EXPECT_EQ(icon.menu(), nullptr);
    }
    // Notifications add the bare icon when there is none.
    icon.ensure_icon();
    EXPECT_TRUE(icon.present());
    EXPECT_STREQ(icon.record().szTip, L"Tray unit test");
    EXPECT_EQ(icon.record().hIcon, LoadIconW(nullptr, IDI_APPLICATION));
    EXPECT_EQ(icon.record().uFlags, 7u);
    icon.ensure_icon(); // present: left as it is
    icon.show_balloon(L"Sub\nBody", L"Title", 0x11);
    EXPECT_EQ(icon.record().uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_STREQ(icon.record().szInfo, L"Sub\nBody");
    EXPECT_STREQ(icon.record().szInfoTitle, L"Title");
    EXPECT_EQ(icon.record().dwInfoFlags, 0x11u);
    EXPECT_EQ(icon.record().hWnd, owner_window());
    icon.apply(removal);
}

TEST(TrayIcon, IconsFallBackToTheDefault) {
    tray::TrayIcon icon(tray_context().facts);
    const HICON system_default = LoadIconW(nullptr, IDI_APPLICATION);
    const struct {
        const char* icon;
        int width; // 0: the default icon
    } cases[] = {
        {ZELKOR_TEST_PNG_ICON, 48},    {"sf:star.fill", 0},        {"", 0},
        {"Z:\\no\\such\\tray.png", 0}, {ZELKOR_TEST_PNG_ICON, 48}, {"C:\\windows", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        tray::TrayRequest request;
        request.icon = c.icon;
        icon.apply(request);
        EXPECT_EQ(icon.record().hIcon, icon.icon());
        if (c.width == 0) {
            EXPECT_EQ(icon.icon(), system_default);
        } else {
            EXPECT_NE(icon.icon(), system_default);
            const auto image = icon_probe::read_icon(icon.icon());
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, c.width);
        }
    }
    tray::TrayRequest removal;
    removal.remove = true;
    icon.apply(removal);
}

} // namespace
