// APPICON on real windows in this process (WM_GETICON answers only here): an
// .ico gives its own big and small icons, any other image one icon for both,
// a file that loads neither way changes nothing, and an empty path brings the
// ZELKOR_ICON icon back. Without a main window every open window takes them,
// and windows opened later too.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/icon_probe.h"
#include "tests/support/installed_areas.h"
#include "tests/support/test_window.h"
#include "windows/window_state.h"
#include "wire/command_table.h"

namespace {

using namespace zelkor;

test_support::TestWindow test_window(const wchar_t* caption) {
    return test_support::TestWindow({.class_name = L"ZelkorAppiconCommandTest",
                                     .caption = caption,
                                     .left = 0,
                                     .top = 0,
                                     .width = 200,
                                     .height = 100});
}

struct Icons {
    HICON big = nullptr, small = nullptr;
    bool operator==(const Icons&) const = default;
};

Icons icons_of(HWND window) {
    return {icon_probe::window_icon(window, ICON_BIG), icon_probe::window_icon(window, ICON_SMALL)};
}

int width_of(HICON icon) {
    const auto image = icon_probe::read_icon(icon);
    return image ? image->width : 0;
}

void appicon(const std::string& path) {
    wire::CommandArgs args;
    args.id = wire::CommandId::appicon;
    args.text = path;
    const wire::UiHandler& handler = wire::ui_handler_of(wire::CommandId::appicon);
    ASSERT_TRUE(handler);
    handler(args);
}

// One test: the app icon is read once per process, from the first context.
TEST(Appicon, SetsResetsAndReachesTheRightWindows) {
    host::Context& context = test_support::installed_areas();
    context.facts.settings.icon_path = ZELKOR_TEST_ICO;

    const test_support::TestWindow main_window = test_window(L"main");
    const test_support::TestWindow other_window = test_window(L"secondary");
    HWND main = main_window.window, other = other_window.window;
    windows::Record main_record;
    main_record.window = main;
    main_record.main.emplace();
    ASSERT_TRUE(windows::registry().insert("main", std::move(main_record)));
    windows::Record record;
    record.window = other;
    ASSERT_TRUE(windows::registry().insert("appicon-other", std::move(record)));

    // An empty APPICON gives the main window the app icon.
    ASSERT_NO_FATAL_FAILURE(appicon(""));
    const Icons app_icons = icons_of(main);
    ASSERT_NE(app_icons.big, nullptr)
        << "the ZELKOR_ICON icon was read before this test set its path";
    EXPECT_NE(app_icons.big, app_icons.small) << "the .ico's own big and small images";

    const int big = GetSystemMetrics(SM_CXICON), small = GetSystemMetrics(SM_CXSMICON);
    ASSERT_NO_FATAL_FAILURE(appicon(ZELKOR_TEST_PNG_ICON));
    const Icons png = icons_of(main);
    EXPECT_NE(png.big, nullptr);
    EXPECT_EQ(png.big, png.small) << "one image for both sizes";
    EXPECT_EQ(width_of(png.big), 48);
    EXPECT_EQ(icons_of(other), Icons{}) << "secondary windows keep theirs beside a main window";

    ASSERT_NO_FATAL_FAILURE(appicon(ZELKOR_TEST_ICO));
    const Icons ico = icons_of(main);
    EXPECT_NE(ico.big, ico.small);
    EXPECT_EQ(width_of(ico.big), big);
    EXPECT_EQ(width_of(ico.small), small);
    EXPECT_NE(ico.big, app_icons.big) << "APPICON's own icons, not the app icon's";

    for (const char* unreadable : {"Z:\\no\\such\\folder\\icon.png", "C:\\windows"}) {
        ASSERT_NO_FATAL_FAILURE(appicon(unreadable));
        EXPECT_EQ(icons_of(main), ico) << unreadable;
    }

    ASSERT_NO_FATAL_FAILURE(appicon(""));
    EXPECT_EQ(icons_of(main), app_icons);
    EXPECT_EQ(width_of(app_icons.big), big) << "the app icon is whole after a reset";

    // Without a main window: every registered window, and those that come later.
    windows::registry().extract("main");
    context.facts.no_main_window = true;
    ASSERT_NO_FATAL_FAILURE(appicon(ZELKOR_TEST_PNG_ICON));
    const Icons hostless = icons_of(other);
    EXPECT_NE(hostless.big, nullptr);
    EXPECT_EQ(hostless.big, hostless.small);
    EXPECT_EQ(icons_of(main), app_icons) << "the former main window is no longer addressed";
    const test_support::TestWindow later_window = test_window(L"later");
    HWND later = later_window.window;
    context.seams.window_created("appicon-later", later);
    EXPECT_EQ(icons_of(later), hostless);
    ASSERT_NO_FATAL_FAILURE(appicon(""));
    EXPECT_EQ(icons_of(other), app_icons);

    windows::registry().extract("appicon-other");
    context.facts.no_main_window = false;
}

} // namespace
