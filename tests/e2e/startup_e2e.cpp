// The normal mode's start-up and shutdown through the real launcher: the main
// window with its browser (the stand-in runtime reports what the launcher did to
// it), the hidden host window of no-main-window mode, and the ways the process ends.
#include <gtest/gtest.h>

#include "report_log.h"
#include "standin.h"

using namespace peer;
using namespace peer::standin;

namespace {

std::string text_of(const std::optional<std::string>& field) {
    return field.value_or("-");
}

// A runtime with the stand-in registered: serves the wire pipe and the control pipe.
struct app {
    pipe_server wire{unique_pipe_name("startup")};
    control_server control{"startup"};
    report_log log{control};
    std::unique_ptr<process> launcher;

    void start(const std::wstring& target, const std::wstring& title,
               std::map<std::string, std::string> env = {}, bool with_runtime = true,
               const std::wstring& size = L"700x500") {
        ASSERT_TRUE(wire.valid());
        if (with_runtime) {
            ASSERT_TRUE(install_and_register("startup"));
        }
        env.insert(control.env());
        launcher = std::make_unique<process>(
            launcher_command({target, widen(wire.name()), title, size}),
            with_env(std::move(env), {"ZELKOR_PIPE_TOKEN", "ZELKOR_NO_MAIN_WINDOW"}));
        ASSERT_TRUE(launcher->started());
        ASSERT_TRUE(wire.accept()) << "the launcher never connected";
        if (with_runtime) {
            ASSERT_TRUE(control.accept()) << "the launcher never loaded the runtime";
            log.start();
        }
    }
    // Start-up is over once the theme report arrives: the reader runs after it.
    void wait_started() {
        EXPECT_EQ(wire.read_line(), "SYS theme light") << launcher->stderr_text();
    }
    HWND top_window(const std::wstring& title) const {
        return launcher->wait_window(nullptr, title.c_str());
    }
    // The scripts registered as document scripts, in order.
    std::vector<std::string> document_scripts() {
        std::vector<std::string> scripts;
        for (const auto& line : log.matching({"w1", "AddScriptToExecuteOnDocumentCreated"}))
            scripts.push_back(line.size() > 3 ? text_of(line[3]) : "");
        return scripts;
    }
};

constexpr duration deferred_show_fallback = 3s;

std::wstring class_of(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

TEST(MainWindow, SetUpInOrderThenQuit) {
    app a;
    a.start(L"C:\\My App\\caf\u00e9 #1.html", L"Start-up test",
            {{"ZELKOR_INJECT", "window.injected = 1;"},
             {"ZELKOR_UA", "ZelkorTest/1.0"},
             {"ZELKOR_BROWSERACCEL", "1"}});
    a.wait_started();

    ASSERT_TRUE(a.log.wait_for({"w1", "Navigate"})) << a.log.text();
    EXPECT_EQ(text_of(a.log.matching({"w1", "Navigate"}).front()[2]),
              "file:///C:/My%20App/caf%C3%A9%20%231.html");
    const auto scripts = a.document_scripts();
    ASSERT_EQ(scripts.size(), 7u) << a.log.text();
    EXPECT_NE(scripts[2].find("__invoke"), std::string::npos) << "bind script third";
    EXPECT_EQ(scripts[3], "window.__ZELK_WIN = 'main';");
    EXPECT_NE(scripts[4].find("window.zelk"), std::string::npos) << "client shim fifth";
    EXPECT_EQ(scripts[5], "window.injected = 1;");
    EXPECT_NE(scripts[6].find("'zelkor-drop'"), std::string::npos) << "drop script last";

    const auto last_of = [&](const std::string& what) {
        auto lines = a.log.matching({"w1", what});
        return lines.empty() ? std::string("<none>") : text_of(lines.back()[2]);
    };
    EXPECT_EQ(last_of("put_UserAgent"), "ZelkorTest/1.0") << a.log.text();
    EXPECT_EQ(last_of("put_AreDevToolsEnabled"), "0");
    EXPECT_EQ(last_of("put_AreBrowserAcceleratorKeysEnabled"), "1") << a.log.text();
    EXPECT_TRUE(a.log.wait_for({"w1", "MoveFocus"}));
    EXPECT_TRUE(a.log.matching({"w1", "OpenDevToolsWindow"}).empty());

    HWND window = a.top_window(L"Start-up test");
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 700);
    EXPECT_EQ(client.bottom - client.top, 500);
    EXPECT_TRUE(IsWindowVisible(window));

    ASSERT_TRUE(a.wire.write_line("QUIT"));
    EXPECT_EQ(a.launcher->wait(), 0u) << a.launcher->stderr_text();
}

// New processes of the prefix take their DPI from LogPixels; restored afterwards.
struct display_dpi {
    explicit display_dpi(DWORD dpi) { set(dpi); }
    ~display_dpi() { set(96); }
    static void set(DWORD dpi) {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof dpi);
    }
};

// PrefixWide: the scale is read by every process the prefix starts meanwhile.
TEST(PrefixWide, MainWindowInitialSizeIsLogicalPixels) {
    display_dpi at_150_percent(144);
    app a;
    a.start(L"https://example.test/", L"Scaled test", {}, true, L"400x300");
    a.wait_started();
    HWND window = a.top_window(L"Scaled test");
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 600); // 400 x 300 at 150 %
    EXPECT_EQ(client.bottom - client.top, 450);
}

TEST(MainWindow, DebugOpensDevToolsAndTracesTheNavigation) {
    app a;
    a.start(L"https://example.test/app", L"Debug test",
            {{"ZELKOR_DEBUG", "open"}, {"ZELKOR_LAUNCHER_DEBUG", "1"}});
    a.wait_started();
    EXPECT_TRUE(a.log.wait_for({"w1", "OpenDevToolsWindow"})) << a.log.text();
    auto devtools = a.log.matching({"w1", "put_AreDevToolsEnabled"});
    ASSERT_FALSE(devtools.empty());
    EXPECT_EQ(text_of(devtools.back()[2]), "1");
    EXPECT_NE(a.launcher->stderr_text().find("launcher: navigate https://example.test/app\n"),
              std::string::npos);
    a.wire.disconnect(); // the end of the pipe ends the process like QUIT
    EXPECT_EQ(a.launcher->wait(), 0u);
}

TEST(MainWindow, ClosingTheLastWindowEndsTheProcess) {
    app a;
    a.start(L"https://example.test/", L"Close test");
    a.wait_started();
    HWND window = a.top_window(L"Close test");
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(a.launcher->wait(), 0u);
}

TEST(MainWindow, DeferredShowAppearsAfterTheFallbackTimer) {
    app a;
    a.start(L"https://example.test/", L"Deferred test", {{"ZELKOR_DEFER_SHOW", "1"}});
    a.wait_started();
    HWND window = a.top_window(L"Deferred test");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(hidden_or_timer_due(*a.launcher, window, deferred_show_fallback))
        << "shown while the app sets itself up";
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) != FALSE; }))
        << "the 3 s fallback never showed the window";
}

TEST(MainWindow, AccessoryModeHidesTheWindowFromTheTaskbar) {
    app a;
    a.start(L"https://example.test/", L"Accessory test",
            {{"ZELKOR_ACTIVATION", "accessory"}, {"ZELKOR_DEFER_SHOW", "1"}});
    a.wait_started();
    HWND window = a.top_window(L"Accessory test");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(hidden_or_timer_due(*a.launcher, window, deferred_show_fallback));
    HWND owner = GetWindow(window, GW_OWNER);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(class_of(owner), L"ZelkorTaskbarOwner");
}

TEST(MainWindow, NoRuntimeFailsWithExit1) {
    unregister_runtime(hive::current_user);
    unregister_runtime(hive::local_machine);
    app a;
    a.start(L"https://example.test/", L"No runtime", {}, false);
    EXPECT_EQ(a.launcher->wait(60s), 1u);
    EXPECT_EQ(a.launcher->stderr_text(),
              "launcher: failed to create webview (is the WebView2 runtime installed?)\n");
}

// The app theme lives in the prefix's registry; put back as it was afterwards.
struct app_theme {
    static constexpr const wchar_t* key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    explicit app_theme(DWORD light) {
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light,
                        sizeof light);
    }
    ~app_theme() { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme"); }
};

// PrefixWide: the app theme is read by every launcher the prefix starts meanwhile.
TEST(PrefixWide, ThemeReportFollowsTheAppTheme) {
    const struct {
        DWORD light;
        const char* line;
    } cases[] = {{0, "SYS theme dark"}, {1, "SYS theme light"}};
    for (const auto& c : cases) {
        app_theme theme(c.light);
        app a;
        a.start(L"https://example.test/", L"Theme test", {{"ZELKOR_NO_MAIN_WINDOW", "1"}}, false);
        EXPECT_EQ(a.wire.read_line(), c.line);
        a.wire.disconnect();
        EXPECT_EQ(a.launcher->wait(), 0u);
    }
}

TEST(NoMainWindow, HostWindowStaysHiddenIgnoresCloseAndQuits) {
    app a;
    a.start(L"https://example.test/", L"Hostless test", {{"ZELKOR_NO_MAIN_WINDOW", "1"}}, false);
    a.wait_started();
    HWND host = a.launcher->find_window(L"ZelkorHost", L"Hostless test");
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(IsWindowVisible(host));
    EXPECT_NE(GetWindowLongPtrW(host, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    PostMessageW(host, WM_CLOSE, 0, 0);
    // QUIT travels through the host window, so it only arrives if the window lived on.
    ASSERT_TRUE(a.wire.write_line("QUIT"));
    EXPECT_EQ(a.launcher->wait(), 0u);
}

} // namespace
