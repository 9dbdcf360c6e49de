// The normal mode's start-up and shutdown through the real launcher: the main
// window with its browser (the stand-in runtime reports what the launcher did to
// it), the hidden host window of no-main-window mode, and the ways the process ends.
#include <gtest/gtest.h>

#include "app_with_standin.h"
#include "document_scripts.h"
#include "prefix_settings.h"
#include "window_probe.h"
#include "scripts/page_scripts.h"

using namespace peer;
using namespace peer::standin;

namespace {

// A runtime with the stand-in registered: serves the wire pipe and the control pipe.
struct App : AppWithStandin {
    App() : AppWithStandin("startup") {}
};

TEST(MainWindow, SetUpInOrderThenQuit) {
    App a;
    a.start({.page = L"C:\\My App\\caf\u00e9 #1.html",
             .title = L"Start-up test",
             .size = L"700x500",
             .env = {{"ZELKOR_INJECT", "window.injected = 1;"},
                     {"ZELKOR_UA", "ZelkorTest/1.0"},
                     {"ZELKOR_BROWSERACCEL", "1"}}});
    a.wait_started_light();

    ASSERT_TRUE(a.log.wait_for({"w1", "Navigate"})) << a.log.text();
    EXPECT_EQ(text_of(a.log.matching({"w1", "Navigate"}).front()[2]),
              "file:///C:/My%20App/caf%C3%A9%20%231.html");
    EXPECT_TRUE(scripts_in_order(a.document_scripts("w1"),
                                 {script_containing("page-call binding", "\"__invoke\""),
                                  script_is("window id", "window.__ZELK_WIN = 'main';"),
                                  script_is("client shim", zelkor::scripts::client_shim()),
                                  script_is("ZELKOR_INJECT", "window.injected = 1;"),
                                  script_is("drop", zelkor::scripts::drop_script())}));

    const auto last_of = [&](const std::string& what) {
        auto lines = a.log.matching({"w1", what});
        return lines.empty() ? std::string("<none>") : text_of(lines.back()[2]);
    };
    EXPECT_EQ(last_of("put_UserAgent"), "ZelkorTest/1.0") << a.log.text();
    EXPECT_EQ(last_of("put_AreDevToolsEnabled"), "0");
    EXPECT_EQ(last_of("put_AreBrowserAcceleratorKeysEnabled"), "1") << a.log.text();
    EXPECT_TRUE(a.log.wait_for({"w1", "MoveFocus"}));
    EXPECT_TRUE(a.log.matching({"w1", "OpenDevToolsWindow"}).empty());

    HWND window = a.launcher->wait_window(nullptr, L"Start-up test");
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 700);
    EXPECT_EQ(client.bottom - client.top, 500);
    EXPECT_TRUE(IsWindowVisible(window));

    ASSERT_TRUE(a.wire.write_line("QUIT"));
    EXPECT_EQ(a.launcher->wait(), 0u) << a.launcher->stderr_text();
}

// PrefixWide: the scale is read by every process the prefix starts meanwhile.
TEST(PrefixWide, MainWindowInitialSizeIsLogicalPixels) {
    // Set before the launcher starts and, being declared before the App, undone only after it is
    // gone. 144 dpi over the standard 96 gives a scale of 1.5, so 400 x 300 becomes 600 x 450.
    DisplayDpi at_150_percent(144);
    App a;
    a.start({.title = L"Scaled test", .size = L"400x300"});
    a.wait_started_light();
    HWND window = a.launcher->wait_window(nullptr, L"Scaled test");
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 600); // 400 x 300 at 150 %
    EXPECT_EQ(client.bottom - client.top, 450);
}

TEST(MainWindow, DebugOpensDevToolsAndTracesTheNavigation) {
    App a;
    a.start({.page = L"https://example.test/app",
             .title = L"Debug test",
             .size = L"700x500",
             .env = {{"ZELKOR_DEBUG", "open"}, {"ZELKOR_LAUNCHER_DEBUG", "1"}}});
    a.wait_started_light();
    EXPECT_TRUE(a.log.wait_for({"w1", "OpenDevToolsWindow"})) << a.log.text();
    // The last write counts here too. The list must not be empty before back() is used on it.
    auto devtools = a.log.matching({"w1", "put_AreDevToolsEnabled"});
    ASSERT_FALSE(devtools.empty());
    EXPECT_EQ(text_of(devtools.back()[2]), "1");
    EXPECT_NE(a.launcher->stderr_text().find("launcher: navigate https://example.test/app\n"),
              std::string::npos);
    a.wire.disconnect(); // the end of the pipe ends the process like QUIT
    EXPECT_EQ(a.launcher->wait(), 0u);
}

TEST(MainWindow, ClosingTheLastWindowEndsTheProcess) {
    App a;
    a.start({.title = L"Close test", .size = L"700x500"});
    a.wait_started_light();
    HWND window = a.launcher->wait_window(nullptr, L"Close test");
    ASSERT_NE(window, nullptr);
    // Posted, not sent: the call returns at once, and the wait below sees the process end by
    // itself, without a QUIT.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(a.launcher->wait(), 0u);
}

TEST(MainWindow, DeferredShowAppearsAfterTheFallbackTimer) {
    App a;
    a.start({.title = L"Deferred test", .size = L"700x500", .env = {{"ZELKOR_DEFER_SHOW", "1"}}});
    a.wait_started_light();
    HWND window = a.launcher->wait_window(nullptr, L"Deferred test");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(hidden_or_timer_due(*a.launcher, window, kDeferredShowFallback))
        << "shown while the app sets itself up";
    // The test writes nothing to the wire, so the window has to appear without a request from
    // here.
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) != FALSE; }))
        << "the 3 s fallback never showed the window";
}

TEST(MainWindow, AccessoryModeHidesTheWindowFromTheTaskbar) {
    App a;
    a.start({.title = L"Accessory test",
             .size = L"700x500",
             .env = {{"ZELKOR_ACTIVATION", "accessory"}, {"ZELKOR_DEFER_SHOW", "1"}}});
    a.wait_started_light();
    HWND window = a.launcher->wait_window(nullptr, L"Accessory test");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(hidden_or_timer_due(*a.launcher, window, kDeferredShowFallback));
    // Windows gives an owned window no taskbar button by default, so having an owner is what keeps
    // this one off the taskbar. The class name shows that it is the launcher's own helper window.
    HWND owner = GetWindow(window, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(class_of(owner), L"ZelkorTaskbarOwner");
}

TEST(MainWindow, NoRuntimeFailsWithExit1) {
    unregister_runtime(Hive::current_user);
    unregister_runtime(Hive::local_machine);
    LaunchedApp a("startup"); // without the stand-in
    a.start({.title = L"No runtime", .size = L"700x500"});
    EXPECT_EQ(a.launcher->wait(60s), 1u);
    // The whole text is compared, so any further line on stderr fails the test as well.
    EXPECT_EQ(a.launcher->stderr_text(),
              "launcher: failed to create webview (is the WebView2 runtime installed?)\n");
}

// PrefixWide: the app theme is read by every launcher the prefix starts meanwhile.
TEST(PrefixWide, ThemeReportFollowsTheAppTheme) {
    const struct {
        DWORD light;
        const char* line;
    } cases[] = {{0, "SYS theme dark"}, {1, "SYS theme light"}};
    for (const auto& c : cases) {
        // Created anew in each round and before the launcher, so that the theme is already in
        // place when the start-up line reports it. It outlives the launcher, which is declared
        // after it.
        AppTheme theme(c.light);
        LaunchedApp a("startup");
        a.start({.title = L"Theme test", .size = L"700x500", .main_window = false});
        EXPECT_EQ(a.wait_started(), c.line);
        a.wire.disconnect();
        EXPECT_EQ(a.launcher->wait(), 0u);
    }
}

TEST(NoMainWindow, HostWindowStaysHiddenIgnoresCloseAndQuits) {
    LaunchedApp a("startup");
    a.start({.title = L"Hostless test", .size = L"700x500", .main_window = false});
    a.wait_started_light();
    HWND host = a.launcher->find_window(L"ZelkorHost", L"Hostless test");
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(IsWindowVisible(host));
    // The tool window style keeps a window out of the taskbar and the Alt+Tab list, even if it
    // were shown.
    EXPECT_NE(GetWindowLongPtrW(host, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    PostMessageW(host, WM_CLOSE, 0, 0);
    // QUIT travels through the host window, so it only arrives if the window lived on.
    ASSERT_TRUE(a.wire.write_line("QUIT"));
    EXPECT_EQ(a.launcher->wait(), 0u);
}

} // namespace
