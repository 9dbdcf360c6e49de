// The balloon on this process's own window: the tray icon is added when it is
// missing, and the balloon's texts, cuts and flags reach the icon's record
// (Wine shows no balloon, so the record is where they can be seen). The
// balloon travels the seams to the tray that serves them.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "services/notifications/notifications_area.h"
#include "tests/support/installed_areas.h"
#include "tests/support/test_window.h"
#include "menus/tray/tray_icon.h"

namespace {

using namespace zelkor;

HWND owner_window() {
    static const HWND owner =
        test_support::process_owner_window(L"ZelkorNotifyTest", L"notify owner");
    return owner;
}

void remove_tray_icon(tray::TrayIcon& icon) {
    tray::TrayRequest removal;
    removal.remove = true;
    icon.apply(removal);
}

TEST(NotificationBalloon, AddsTheIconAndFillsTheRecord) {
    host::Context& context = test_support::installed_areas();
    context.facts.owner_window = owner_window();
    context.facts.app_name = "Balloon unit test";
    // A tray of the test's own serves the balloons of seams of its own.
    host::Seams seams;
    tray::TrayIcon icon(context.facts);
    tray::serve_notifications(seams, icon);
    remove_tray_icon(icon);
    ASSERT_FALSE(icon.present());

    struct Row {
        const char* label;
        notifications::NotifyRequest request;
        std::wstring info, title;
        DWORD flags;
    };
    const Row rows[] = {
        {"subtitle, body, silent",
         {"n1", "Title", "Body", "Sub", false, ""},
         L"Sub\nBody",
         L"Title",
         NIIF_INFO | NIIF_NOSOUND},
        {"body alone with sound, buttons not shown",
         {"n2", "T", "Body", "", true, "[{\"id\":\"b\"}]"},
         L"Body",
         L"T",
         NIIF_INFO},
        {"cut to the record's fields",
         {"n3", std::string(80, 't'), std::string(300, 'b'), "", true, ""},
         std::wstring(255, L'b'),
         std::wstring(63, L't'),
         NIIF_INFO},
    };
    for (const Row& r : rows) {
        notifications::show_balloon(seams, r.request);
        EXPECT_TRUE(icon.present()) << r.label;
        const NOTIFYICONDATAW& record = icon.record();
        EXPECT_EQ(record.cbSize, 976u) << r.label;
        EXPECT_EQ(record.hWnd, owner_window()) << r.label;
        EXPECT_EQ(record.uID, 1u) << r.label;
        EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_INFO)) << r.label;
        EXPECT_EQ(std::wstring(record.szInfo), r.info) << r.label;
        EXPECT_EQ(std::wstring(record.szInfoTitle), r.title) << r.label;
        EXPECT_EQ(record.dwInfoFlags, r.flags) << r.label;
    }
    remove_tray_icon(icon);
}

} // namespace
