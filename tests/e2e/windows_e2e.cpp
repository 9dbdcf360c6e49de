// Secondary windows, window operations and the window procedures through the
// real launcher: the test serves the wire, the stand-in runtime reports what
// the launcher did to each browser, and the windows are read back through
// Win32 (class, caption, styles, rectangles, owner, visibility).
#include <gtest/gtest.h>

#include <string_view>

#include <functional>

#include "app_with_standin.h"
#include "document_scripts.h"
#include "prefix_settings.h"
#include "scripts/page_scripts.h"
#include "window_probe.h"

using namespace peer;
using namespace peer::standin;

namespace {

// EnumWindows takes its list at once; walking with FindWindowExW can skip a
// window whose place in the z-order changes during the walk.
std::size_t count_secondary_windows(const Process& launcher) {
    // EnumWindows hands its callback a single LPARAM, so the process id to match and the running
    // count travel together in this struct. It lives on the caller's stack, which is enough
    // because EnumWindows returns after the last callback.
    struct Count {
        DWORD pid;
        std::size_t n = 0;
    } count{launcher.pid()};
    EnumWindows(
        [](HWND w, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Count*>(param);
            // GetClassNameW cuts a longer name to 31 characters and a terminator. The class looked
            // for has 15, so a cut name can't be mistaken for it.
            wchar_t name[32] = {};
            GetClassNameW(w, name, 32);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            // Both tests must hold: a second launcher on the same desktop has windows of the same
            // class, told apart by their process. The bool adds 0 or 1, and hidden windows count
            // too.
            c->n += owner == c->pid && std::wstring_view(name) == L"ZelkorSecondary";
            // FALSE would end the enumeration at this window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.n;
}

// A runtime with the stand-in registered, serving the wire and control pipes.
struct App : AppWithStandin {
    App() : AppWithStandin("windows") {}
    // Set by start_main. It stays null after start_without_main, where there is no such window.
    HWND main = nullptr;
    bool has_sync = false; // the barrier needs the "sync" window

    // Main-window mode: waits until the main window and the "sync" window exist.
    void start(std::map<std::string, std::string> env = {}) {
        // A fatal assertion returns just from the function it stands in. The macro passes that
        // stop on, so no sync window is asked of a launcher that failed to start.
        ASSERT_NO_FATAL_FAILURE(start_main(std::move(env)));
        ASSERT_NO_FATAL_FAILURE(open_sync());
    }
    // Start-up is over once the theme report arrives: the main window exists then.
    void start_main(std::map<std::string, std::string> env = {}) {
        ASSERT_NO_FATAL_FAILURE(start_launcher(std::move(env), true));
        // One lookup without a wait is enough, because start_launcher has already waited for the
        // theme report.
        main = launcher->find_window(nullptr, L"Windows test");
        ASSERT_NE(main, nullptr);
    }
    void open_sync() {
        ASSERT_NO_FATAL_FAILURE(open_sync_window());
        // Set after the window has opened, since from here on secondary() runs a barrier, which
        // needs that window.
        has_sync = true;
    }
    // No-main-window mode: the stand-in connects once a secondary window asks.
    void start_without_main(std::map<std::string, std::string> env = {}) {
        // Neither main nor has_sync is set here, so secondary() then waits for the caption alone
        // and the test has to wait for anything beyond that itself.
        start_launcher(std::move(env), false);
    }
    void start_launcher(std::map<std::string, std::string> env, bool main_window) {
        // The title given here is the caption by which start_main and the no-main-window test find
        // their window.
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start({.title = L"Windows test",
                                                       .size = L"700x500",
                                                       .env = std::move(env),
                                                       .main_window = main_window}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }

    // The window once the commands sent so far have been handled: it is found by its
    // caption as soon as it exists, before its frame and visibility are set.
    HWND secondary(const std::wstring& caption) {
        // The barrier comes first: once it returns, the WINOPEN sent before it has been handled to
        // its end. Without the sync window the result may still lack its final frame and
        // visibility.
        if (has_sync) barrier();
        return wait_secondary(caption);
    }
    // The stand-in's webview subject ("w<N>") of the controller made for `window`.
    std::string webview_of(HWND window) {
        std::string subject;
        wait_until([&] {
            // A matching line reads "env", the method, the new webview's subject, then the parent
            // window. The size check guards the access to that fourth part.
            for (const auto& line : log.matching({"env", "CreateCoreWebView2Controller"}))
                if (line.size() > 3 && text_of(line[3]) == hwnd_text(window))
                    subject = text_of(line[2]);
            return !subject.empty();
        });
        // Empty when no controller was requested for the window before wait_until gave up.
        return subject;
    }
};

// Opening with only an id: every default, the page and its document scripts.
TEST(SecondaryWindow, OpensWithDefaultsAndDocumentScripts) {
    App a;
    a.start({{"ZELKOR_INJECT", "window.injected = 1;"}});
    a.send("WINOPEN a");
    HWND window = a.secondary(L"a");
    ASSERT_NE(window, nullptr);
    // WS_OVERLAPPEDWINDOW is several bits, so the masked value is compared with the whole mask; a
    // test for non-zero would pass with just a caption.
    EXPECT_EQ(style_of(window) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(client_size(window).cx, 600);
    EXPECT_EQ(client_size(window).cy, 400);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);

    const std::string w = a.webview_of(window);
    ASSERT_FALSE(w.empty()) << a.log.text();
    ASSERT_TRUE(a.log.wait_for({w, "Navigate"})) << a.log.text();
    // Element 0 is the subject, 1 the method and 2 its first argument, here the page loaded when
    // WINOPEN names none.
    EXPECT_EQ(text_of(a.log.matching({w, "Navigate"}).front()[2]), "file:///");
    EXPECT_TRUE(
        scripts_in_order(a.document_scripts(w),
                         {script_is("bootstrap", zelkor::scripts::bootstrap_script("a", false)),
                          script_is("client shim", zelkor::scripts::client_shim()),
                          script_is("ZELKOR_INJECT", "window.injected = 1;"),
                          script_is("drop", zelkor::scripts::drop_script())}));
    EXPECT_FALSE(a.log.matching({w, "add_WebMessageReceived"}).empty());
    EXPECT_FALSE(a.log.matching({w, "put_AreDevToolsEnabled"}).empty()) << "settings applied";

    // A second WINOPEN only shows it: no new browser, no new page.
    a.send("WINOP@a hide");
    // The window has to be seen hidden first, or the wait after the second WINOPEN would be met at
    // once by the old state.
    ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(window); }));
    // URL, title and size all differ from the first opening, so if one of them were applied the
    // checks below would show it.
    a.send("WINOPEN a\thttps://other.test/\tOther\t300x200");
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(window) != FALSE; }));
    // The window may become visible before the command is finished. The barrier makes sure that a
    // late caption, size or page change would be seen.
    a.barrier();
    EXPECT_EQ(caption_of(window), L"a");
    EXPECT_EQ(client_size(window).cx, 600);
    EXPECT_EQ(a.log.matching({w, "Navigate"}).size(), 1u);

    // Main ids open nothing.
    const std::size_t before = count_secondary_windows(*a.launcher);
    a.send("WINOPEN main\thttps://x.test/");
    a.send("WINOPEN \thttps://x.test/\tEmpty id");
    a.barrier();
    EXPECT_EQ(count_secondary_windows(*a.launcher), before);
    a.quit();
}

TEST(SecondaryWindow, SizesFramesOwnersAndHiddenCreation) {
    App a;
    a.start();
    // The caption falls back to the id when the title field is empty. Each half of the size falls
    // back by itself: "800x" gives 800 by the default 400, "abc" gives 600 by 400. The two
    // frameless rows get there through different fields, f1 with a 0 and f2 with a 1.
    const struct {
        const char* line;
        const wchar_t* caption;
        LONG width, height;
        bool frameless;
    } cases[] = {
        {"WINOPEN s1\t\t\t800x", L"s1", 800, 400, false},
        {"WINOPEN s2\t\t\tabc", L"s2", 600, 400, false},
        {"WINOPEN s3\t\tThird\t320x240", L"Third", 320, 240, false},
        {"WINOPEN f1\t\t\t400x300\t0", L"f1", 400, 300, true},
        {"WINOPEN f2\t\t\t\t\t\t\t\t1", L"f2", 600, 400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        a.send(c.line);
        HWND window = a.secondary(c.caption);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(client_size(window).cx, c.width);
        EXPECT_EQ(client_size(window).cy, c.height);
        const RECT outer = window_rect(window);
        // A framed window is larger outside than its client area, so s3 with its 320x240 client
        // must measure more than that, while f1 measures exactly 400x300.
        const bool no_frame =
            outer.right - outer.left == c.width && outer.bottom - outer.top == c.height;
        EXPECT_EQ(no_frame, c.frameless) << "client rect equals window rect only when frameless";
        EXPECT_EQ((style_of(window) & WS_POPUP) != 0, c.frameless);
        const std::string w = a.webview_of(window);
        ASSERT_TRUE(a.log.wait_for({w, "AddScriptToExecuteOnDocumentCreated"})) << a.log.text();
        // The bootstrap script carries the id, not the caption. The two differ in one row, s3
        // titled "Third", so that caption is turned back into its id.
        std::string id = narrow(c.caption) == "Third" ? "s3" : narrow(c.caption);
        EXPECT_EQ(a.document_scripts(w).front(),
                  zelkor::scripts::bootstrap_script(id, c.frameless));
    }

    // An owner by parent id; an unknown parent gives none.
    a.send("WINOPEN child\t\t\t\t\t\t\t\t\t\t\t\t\t\ts1");
    a.send("WINOPEN orphan\t\t\t\t\t\t\t\t\t\t\t\t\t\tnobody");
    EXPECT_EQ(GetWindow(a.secondary(L"child"), GW_OWNER), a.secondary(L"s1"));
    EXPECT_EQ(GetWindow(a.secondary(L"orphan"), GW_OWNER), nullptr);

    // Hidden creation: registered and loaded, shown only by WINOP show.
    a.send("WINOPEN hid\thttps://hidden.test/\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t0");
    HWND hidden = a.secondary(L"hid");
    ASSERT_NE(hidden, nullptr);
    const std::string w = a.webview_of(hidden);
    ASSERT_TRUE(a.log.wait_for({w, "Navigate", "https://hidden.test/"})) << a.log.text();
    // Not being visible is also true of a window that is about to be shown. After the barrier the
    // WINOPEN has been fully handled, so the two checks below mean that it stayed hidden.
    a.barrier();
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_TRUE(a.log.matching({w, "put_IsVisible", "1"}).empty());
    a.send("WINOP@hid show");
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(hidden) != FALSE; }));
    EXPECT_TRUE(a.log.wait_for({w, "put_IsVisible", "1"})) << a.log.text();
    a.quit();
}

TEST(SecondaryWindow, FarPositionsAreClampedIntoTheVirtualScreen) {
    App a;
    a.start();
    // The virtual screen spans all monitors, and its origin is negative when one stands left of or
    // above the primary. The expected edges are therefore counted from left and top, not from 0.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Ten tabs after the id lead to the x field, and one more to y. The "xonly" line ends in that
    // tab, which leaves y empty.
    const std::string ten_tabs(10, '\t');
    a.send("WINOPEN far1" + ten_tabs + "-5000\t-5000");
    a.send("WINOPEN far2" + ten_tabs + "5000\t5000");
    a.send("WINOPEN xonly" + ten_tabs + "-5000\t");
    HWND low = a.secondary(L"far1"), high = a.secondary(L"far2");
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    // The 5000 must lie beyond the virtual screen for the clamp to act. On a screen 1280 wide
    // starting at 0, the right-hand window gets its left edge at 1220 and the left-hand one its
    // right edge at 60. The top is held at the screen's own top edge, while at the bottom 60
    // pixels remain.
    const RECT l = window_rect(low), h = window_rect(high);
    EXPECT_EQ(l.right, left + 60) << "60 pixels stay inside on the left";
    EXPECT_EQ(l.top, top);
    EXPECT_EQ(h.left, left + width - 60);
    EXPECT_EQ(h.top, top + height - 60);
    HWND x_only = a.secondary(L"xonly");
    ASSERT_NE(x_only, nullptr);
    EXPECT_NE(window_rect(x_only).right, left + 60) << "x without y: the system places it";
    a.quit();
}

// PrefixWide: the scale is read by every process the prefix starts meanwhile.
TEST(PrefixWide, SecondaryWindowLogicalPixelsFollowTheScale) {
    // 144 dpi is 1.5 times the normal 96. Declared before the App, so the setting is in place when
    // the launcher starts and is destroyed after it.
    DisplayDpi at_150_percent(144);
    App a;
    a.start();
    a.send("WINOPEN d");
    HWND window = a.secondary(L"d");
    ASSERT_NE(window, nullptr);
    // The defaults count as logical pixels: 600 * 1.5 = 900 and 400 * 1.5 = 600.
    EXPECT_EQ(client_size(window).cx, 900);
    EXPECT_EQ(client_size(window).cy, 600);
    // Logical values are multiplied by 1.5: 400x300 becomes 600x450, 100,120 becomes 150,180 and
    // 10,20 becomes 15,30. pxsize and the px suffix take device pixels as they are. Each row
    // expects something other than its predecessor left behind, so a wait can't be met by the old
    // state.
    const struct {
        const char* line;
        LONG a, b;
        bool position; // else client size
    } cases[] = {
        {"SIZE@d 400 300", 600, 450, false},       {"WINOP@d pxsize 500 300", 500, 300, false},
        {"WINOP@d pos 100 120", 150, 180, true},   {"WINOP@d spos 0 10 20", 15, 30, true},
        {"WINOP@d spos 0 10 20 px", 10, 20, true},
    };
    for (const auto& c : cases) {
        a.send(c.line);
        EXPECT_TRUE(wait_until([&] {
            if (!c.position) return client_size(window).cx == c.a && client_size(window).cy == c.b;
            const RECT r = window_rect(window);
            return r.left == c.a && r.top == c.b;
        })) << c.line;
    }
    a.quit();
}

TEST(SecondaryWindow, ScriptsSentBeforeTheBrowserRunAfterNavigationInOrder) {
    App a;
    a.start();
    // One write puts both EVAL lines right behind the WINOPEN, without a wait that would give the
    // browser time to come up.
    ASSERT_TRUE(a.wire.write("WINOPEN e\thttps://eval.test/\nEVAL@e first()\nEVAL@e second()\n"));
    HWND window = a.secondary(L"e");
    const std::string w = a.webview_of(window);
    ASSERT_TRUE(a.log.wait_for({w, "ExecuteScript", "second()"})) << a.log.text();
    std::vector<std::string> order;
    // Every Navigate and ExecuteScript of this webview is kept, so a script run twice or a second
    // page load breaks the comparison just as a wrong order does.
    for (const auto& line : a.log.matching({w}))
        if (line.size() > 2 &&
            (text_of(line[1]) == "Navigate" || text_of(line[1]) == "ExecuteScript"))
            order.push_back(text_of(line[1]) + " " + text_of(line[2]));
    const std::vector<std::string> expected = {"Navigate https://eval.test/",
                                               "ExecuteScript first()", "ExecuteScript second()"};
    EXPECT_EQ(order, expected) << a.log.text();
    a.quit();
}

TEST(SecondaryWindow, ClosedOnceByCommandOrByTheUser) {
    App a;
    a.start();
    a.send("WINOPEN c");
    a.send("WINOPEN u");
    HWND by_command = a.secondary(L"c"), by_user = a.secondary(L"u");
    ASSERT_NE(by_command, nullptr);
    ASSERT_NE(by_user, nullptr);
    const std::string w = a.webview_of(by_command);
    // The page load shows that the browser exists, so the close below has a live browser to shut
    // down.
    ASSERT_TRUE(a.log.wait_for({w, "Navigate"}));

    a.send("WINCLOSE main");
    a.send("WINCLOSE c");
    ASSERT_TRUE(a.lines.wait_for("WINCLOSED c")) << a.lines.text();
    EXPECT_TRUE(a.log.wait_for({w, "Close"})) << "the browser is closed with its window";
    // WM_CLOSE is what the system sends for the close button or Alt+F4, so this takes the user's
    // way, past the wire.
    PostMessageW(by_user, WM_CLOSE, 0, 0);
    ASSERT_TRUE(a.lines.wait_for("WINCLOSED u")) << a.lines.text();
    // One id that was just closed and one that never existed. Neither may produce a report, which
    // the counts after the barrier confirm.
    a.send("WINCLOSE c");
    a.send("WINCLOSE nothing");
    a.barrier();
    EXPECT_FALSE(IsWindow(by_command));
    EXPECT_FALSE(IsWindow(by_user));
    EXPECT_TRUE(IsWindow(a.main)) << "WINCLOSE main does nothing";
    EXPECT_EQ(a.lines.count("WINCLOSED c"), 1u);
    EXPECT_EQ(a.lines.count("WINCLOSED u"), 1u);
    EXPECT_TRUE(a.lines.starting_with("WINCLOSED main").empty());

    // The id is free again.
    a.send("WINOPEN c\t\tReopened");
    EXPECT_NE(a.secondary(L"Reopened"), nullptr);
    a.quit();
}

// "*" addresses every window, so it can never be the id of one.
TEST(SecondaryWindow, TheEveryWindowIdOpensNothing) {
    App a;
    a.start({{"ZELKOR_LAUNCHER_DEBUG", "1"}});
    a.send("WINOPEN *\thttps://x.test/\tStar");
    a.barrier();
    EXPECT_EQ(FindWindowW(L"ZelkorSecondary", L"Star"), nullptr);
    EXPECT_EQ(count_secondary_windows(*a.launcher), 1u) << "only the sync window";
    // The launcher's stderr is searched after it has quit, when nothing more can be added to it.
    a.quit();
    EXPECT_NE(
        a.launcher->stderr_text().find("launcher: WINOPEN ignored: \"*\" addresses every window"),
        std::string::npos)
        << a.launcher->stderr_text();
}

TEST(SecondaryWindow, TransparentBackgroundDebugLineAndDevTools) {
    App a;
    a.start({{"ZELKOR_LAUNCHER_DEBUG", "1"}, {"ZELKOR_DEBUG", "open"}});
    a.send("WINOPEN t\t\t\t\t\t\t1");
    a.send("WINOPEN o");
    HWND transparent = a.secondary(L"t"), opaque = a.secondary(L"o");
    ASSERT_NE(transparent, nullptr);
    ASSERT_NE(opaque, nullptr);
    // A window with this style has no redirection surface of its own to cover what lies behind it,
    // which see-through composed content needs. The style is given when a window is created, so
    // both windows are checked, one for having it and one for not.
    EXPECT_NE(ex_style_of(transparent) & WS_EX_NOREDIRECTIONBITMAP, 0);
    EXPECT_EQ(ex_style_of(opaque) & WS_EX_NOREDIRECTIONBITMAP, 0);
    const std::string wt = a.webview_of(transparent), wo = a.webview_of(opaque);
    // The four zeros are the colour's alpha, red, green and blue: fully transparent.
    EXPECT_TRUE(a.log.wait_for({wt, "put_DefaultBackgroundColor", "0", "0", "0", "0"}))
        << a.log.text();
    EXPECT_TRUE(a.log.wait_for({wt, "OpenDevToolsWindow"}));
    EXPECT_TRUE(a.log.wait_for({wo, "OpenDevToolsWindow"}));
    EXPECT_TRUE(a.log.matching({wo, "put_DefaultBackgroundColor"}).empty());
    // The opaque window's setbg value is 0x80004004 read as a signed 32-bit number, E_ABORT among
    // HRESULTs. No background call reached its webview, as the check above shows.
    const std::string lines[] = {"dragdbg: secwin 't' transparent=1 qi=0 setbg=0\n",
                                 "dragdbg: secwin 'o' transparent=0 qi=0 setbg=-2147467260\n"};
    for (const auto& line : lines)
        EXPECT_TRUE(wait_until([&] {
            return a.launcher->stderr_text().find(line) != std::string::npos;
        })) << line
            << a.launcher->stderr_text();
    a.quit();
}

TEST(WindowOps, ShowEndsTheDeferredShow) {
    App a;
    // start_main instead of start, so that the hidden state is looked at before time is spent on
    // the sync window. The fallback timer is already running by then.
    a.start_main({{"ZELKOR_DEFER_SHOW", "1"}});
    EXPECT_TRUE(hidden_or_timer_due(*a.launcher, a.main, kDeferredShowFallback))
        << "shown before the app or the fallback showed it";
    a.open_sync();
    a.send("WINOP show 0");
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(a.main) != FALSE; }));
    a.send("WINOP hide");
    ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(a.main); }));
    // The 3 s fallback, set before start-up ended, would show it again within this
    // wait had the show not ended the deferral.
    EXPECT_FALSE(wait_until([&] { return IsWindowVisible(a.main) != FALSE; }, 5s));
    a.quit();
}

// The primary monitor's area without the taskbar, in screen coordinates. The rectangle stays all
// zero if the query fails.
RECT work_area() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

TEST(WindowOps, EachOperationChangesTheRealWindow) {
    App a;
    a.start();
    a.send("WINOPEN op\t\t\t400x300");
    HWND op = a.secondary(L"op");
    ASSERT_NE(op, nullptr);
    HWND main = a.main;
    const auto client_is = [](HWND w, LONG cx, LONG cy) {
        const SIZE s = client_size(w);
        return s.cx == cx && s.cy == cy;
    };
    const auto at = [](HWND w, LONG x, LONG y) {
        const RECT r = window_rect(w);
        return r.left == x && r.top == y;
    };
    // The outer rectangle is centred, not the client area. In a work area 1280 wide starting at 0,
    // a window 400 wide belongs at (1280 - 400) / 2 = 440. The halves are rounded by integer
    // division and compared exactly.
    const auto centered = [](HWND w) {
        const RECT r = window_rect(w), work = work_area();
        const LONG x = work.left + (work.right - work.left - (r.right - r.left)) / 2;
        const LONG y = work.top + (work.bottom - work.top - (r.bottom - r.top)) / 2;
        return r.left == x && r.top == y;
    };
    struct Row {
        const char* line;
        std::function<bool()> holds;
    };
    // The rows build on one another and can't be reordered freely: "level sideways" proves
    // something because the row before it made the window topmost. Two zooms bring op back to
    // normal size, then "fullscreen 0" has to maximize it and "restore" undoes that. A SIZE
    // without a height takes a default, 400 for op and 640 for the main window.
    const Row rows[] = {
        {"WINOP@op ontop 1", [&] { return (ex_style_of(op) & WS_EX_TOPMOST) != 0; }},
        {"WINOP@op ontop 0", [&] { return (ex_style_of(op) & WS_EX_TOPMOST) == 0; }},
        {"WINOP@op level floating", [&] { return (ex_style_of(op) & WS_EX_TOPMOST) != 0; }},
        {"WINOP@op level sideways", [&] { return (ex_style_of(op) & WS_EX_TOPMOST) == 0; }},
        {"WINOP@op resizable 0",
         [&] {
             // Both bits must be gone. The client area must still be 400x300 although the frame
             // around it has changed.
             return (style_of(op) & (WS_THICKFRAME | WS_MAXIMIZEBOX)) == 0 &&
                    client_is(op, 400, 300);
         }},
        {"WINOP@op resizable 1",
         [&] {
             return (style_of(op) & (WS_THICKFRAME | WS_MAXIMIZEBOX)) ==
                        (WS_THICKFRAME | WS_MAXIMIZEBOX) &&
                    client_is(op, 400, 300);
         }},
        {"WINOP@op pos 100 120", [&] { return at(op, 100, 120); }},
        {"WINOP@op spos 0 10 20", [&] { return at(op, 10, 20); }},
        {"WINOP@op spos 0 30 40 px", [&] { return at(op, 30, 40); }},
        {"WINOP@op center", [&] { return centered(op); }},
        {"WINOP@op pxsize 500 300", [&] { return client_is(op, 500, 300); }},
        {"SIZE@op 450", [&] { return client_is(op, 450, 400); }},
        {"TITLE@op Renamed", [&] { return caption_of(op) == L"Renamed"; }},
        // Ill-formed UTF-8 costs a character, never the title, in either form.
        {"TITLE@op Caf\xc3 \xff!", [&] { return caption_of(op) == L"Caf\ufffd \ufffd!"; }},
        {"WINOP@op hide", [&] { return !IsWindowVisible(op); }},
        {"WINOP@op show", [&] { return IsWindowVisible(op) != FALSE; }},
        {"WINOP@op zoom", [&] { return IsZoomed(op) != FALSE; }},
        {"WINOP@op zoom", [&] { return !IsZoomed(op); }},
        {"WINOP@op fullscreen 0", [&] { return IsZoomed(op) != FALSE; }},
        {"WINOP@op restore", [&] { return !IsZoomed(op); }},
        {"WINOP@op minimize", [&] { return IsIconic(op) != FALSE; }},
        {"WINOP@op restore", [&] { return !IsIconic(op); }},
        {"WINOP clickthrough 1",
         [&] {
             // A layered window is not drawn until its attributes have been set, and the query
             // fails until then. Alpha 255 with LWA_ALPHA means that clicks pass through a window
             // that still looks fully opaque.
             BYTE alpha = 0;
             DWORD flags = 0;
             return (ex_style_of(main) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) ==
                        (WS_EX_LAYERED | WS_EX_TRANSPARENT) &&
                    GetLayeredWindowAttributes(main, nullptr, &alpha, &flags) && alpha == 255 &&
                    (flags & LWA_ALPHA);
         }},
        {"WINOP clickthrough 0",
         [&] {
             // Just the click-through bit goes; the window remains layered.
             return (ex_style_of(main) & WS_EX_LAYERED) != 0 &&
                    (ex_style_of(main) & WS_EX_TRANSPARENT) == 0;
         }},
        {"WINOP presence 0",
         [&] {
             // The shell gives an owned window no taskbar button, so presence is switched off by
             // giving the main window an owner while it stays visible itself.
             HWND owner = GetWindow(main, GW_OWNER);
             return owner && class_of(owner) == L"ZelkorTaskbarOwner" && IsWindowVisible(main);
         }},
        {"WINOP presence 1", [&] { return GetWindow(main, GW_OWNER) == nullptr; }},
        {"WINOP level desktop", [&] { return (ex_style_of(main) & WS_EX_TOPMOST) == 0; }},
        {"WINOP fullscreen 1",
         [&] {
             // WS_CAPTION is made of two bits, so it is compared as a whole. The window must cover
             // the primary screen to its edges, taskbar included, which tells full screen from
             // maximized.
             const RECT r = window_rect(main);
             return (style_of(main) & WS_CAPTION) != WS_CAPTION && r.left == 0 && r.top == 0 &&
                    r.right == GetSystemMetrics(SM_CXSCREEN) &&
                    r.bottom == GetSystemMetrics(SM_CYSCREEN);
         }},
        {"WINOP fullscreen", [&] { return (style_of(main) & WS_CAPTION) == WS_CAPTION; }},
        {"SIZE 800", [&] { return client_is(main, 800, 640); }},
        {"TITLE Main renamed", [&] { return caption_of(main) == L"Main renamed"; }},
        {"TITLE Caf\xc3 \xff!", [&] { return caption_of(main) == L"Caf\ufffd \ufffd!"; }},
    };
    for (const auto& r : rows) {
        a.send(r.line);
        // EXPECT lets the remaining rows run after a failure, and the message names the line that
        // had no effect.
        EXPECT_TRUE(wait_until(r.holds)) << r.line;
    }

    // Without a taskbar button, minimizing hides the main window.
    a.send("WINOP presence 0");
    a.send("WINOP minimize");
    // An ordinary minimized window is iconic and still counts as visible. Here it must be neither,
    // because with no taskbar button there would be nothing to bring it back with.
    EXPECT_TRUE(wait_until([&] { return !IsWindowVisible(main) && !IsIconic(main); }));
    a.send("WINOP show");
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(main) != FALSE; }));
    PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(wait_until([&] { return !IsWindowVisible(main) && !IsIconic(main); }))
        << "the system minimize command hides it too";
    a.send("WINOP presence 1");
    a.send("WINOP show");
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(main) && !GetWindow(main, GW_OWNER); }));

    // Operations that must change nothing.
    a.send("WINOP@op pxsize 0 300");
    a.send("WINOP@op clickthrough 1"); // main only
    a.send("WINOP@op pos 10");
    a.send("WINOP@nobody hide");
    // Nothing is expected to happen, so there is no event to wait for. The barrier shows that the
    // commands have been handled before the state is read.
    a.barrier();
    // 450x400 was left by the SIZE@op row; minimizing, maximizing and restoring since then must
    // have come back to it.
    EXPECT_TRUE(client_is(op, 450, 400));
    EXPECT_EQ(ex_style_of(op) & WS_EX_TRANSPARENT, 0);
    a.quit();
}

// PrefixWide: the app theme is read by every launcher the prefix starts meanwhile.
TEST(PrefixWide, SystemEventsAreDebouncedAndAlternate) {
    AppTheme theme;
    App a;
    a.start();
    // Settings notices carry a text pointer, so they are sent, never posted.
    const auto setting_changed = [&](WPARAM what) {
        DWORD_PTR result = 0;
        // A sent message returns once the window has handled it, so the notices reach the launcher
        // one after another. The 30 s limit keeps a hung UI thread from blocking the test for
        // good.
        SendMessageTimeoutW(a.main, WM_SETTINGCHANGE, what, 0, SMTO_BLOCK, 30000, &result);
    };
    setting_changed(SPI_SETWORKAREA);
    EXPECT_TRUE(a.lines.wait_for("SYS screens")) << a.lines.text();

    // A burst of screen changes gives one event. The burst is queued while the UI
    // thread is held, so the thread meets all of it before the debounce can fire.
    a.hold_ui("burst");
    for (int i = 0; i < 3; ++i)
        PostMessageW(a.main, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
    a.release_ui("burst");
    // The first of the two came from the work area notice above, so the burst adds exactly one.
    EXPECT_TRUE(a.lines.wait_count("SYS screens", 2)) << a.lines.text();
    EXPECT_FALSE(a.lines.wait_count("SYS screens", 3, 1500ms)) << "a burst gives one event";

    AppTheme::set(0);
    // The same notice twice for one change of theme: a single report is expected, which is counted
    // at the end.
    setting_changed(0);
    setting_changed(0);
    EXPECT_TRUE(a.lines.wait_for("SYS theme dark")) << a.lines.text();

    // These are the wParam values of WM_POWERBROADCAST: 4 is suspend, 7 resume and 18 automatic
    // resume. Traced: 7 sends nothing as no suspend came before, 4 sends sleep, the second 4
    // nothing, 7 sends wake, 18 nothing.
    const WPARAM notices[] = {7, 4, 4, 7, 18};
    for (WPARAM n : notices)
        PostMessageW(a.main, WM_POWERBROADCAST, n, 0);
    EXPECT_TRUE(a.lines.wait_for("SYS wake")) << a.lines.text();
    // The wake report belongs to the fourth notice. The barrier gives the fifth its turn, so a
    // second wake would be in the list before it is compared.
    a.barrier();
    const std::vector<std::string> power = {"SYS sleep", "SYS wake"};
    std::vector<std::string> seen;
    for (const auto& l : a.lines.starting_with("SYS "))
        if (l == "SYS sleep" || l == "SYS wake") seen.push_back(l);
    EXPECT_EQ(seen, power) << "resume without suspend sends nothing, repeats send nothing";
    EXPECT_EQ(a.lines.count("SYS theme dark"), 1u);
    EXPECT_EQ(a.lines.count("SYS theme light"), 1u) << "only the start-up report";
    EXPECT_EQ(a.lines.count("SYS screens"), 2u);
    a.quit();
}

// Edges may touch the work area's edges. All four sides are compared, so a window larger than the
// work area never counts as inside.
bool inside_work_area(HWND window) {
    const RECT r = window_rect(window), work = work_area();
    return r.left >= work.left && r.top >= work.top && r.right <= work.right &&
           r.bottom <= work.bottom;
}

TEST(WindowProcs, DisplayChangeRescuesOffscreenWindowsUnlessSwitchedOff) {
    App a;
    a.start();
    a.send("WINOPEN r1\t\t\t300x200");
    HWND window = a.secondary(L"r1");
    ASSERT_NE(window, nullptr);
    const auto move_away = [&] {
        // The test moves the window directly through Win32, since the launcher's own placement
        // might keep it on the screen. SWP_NOSIZE makes the two zero sizes irrelevant.
        SetWindowPos(window, nullptr, -3000, -3000, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(wait_until([&] { return window_rect(window).left == -3000; }));
    };
    move_away();
    // The notice goes to the main window, while the window to be rescued is a secondary one.
    PostMessageW(a.main, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
    // The rescue runs before the debounced event, so the event orders the check.
    ASSERT_TRUE(a.lines.wait_for("SYS screens")) << a.lines.text();
    EXPECT_TRUE(inside_work_area(window));

    a.send("WINOP rescue 0");
    // The command travels over the wire and the display change as a window message, with no order
    // between the two. The barrier makes sure that the switch is off before the message is posted.
    a.barrier();
    move_away();
    PostMessageW(a.main, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
    ASSERT_TRUE(a.lines.wait_count("SYS screens", 2)) << a.lines.text();
    EXPECT_EQ(window_rect(window).left, -3000) << "rescue switched off";

    a.send("WINOP@r1 onscreen");
    EXPECT_TRUE(wait_until([&] { return inside_work_area(window); })) << "onscreen works anyway";
    a.quit();
}

TEST(WindowProcs, HideOnCloseHidesTheMainWindowWhileASecondaryIsVisible) {
    App a;
    a.start();
    a.send("WINOP hideonclose 1");
    a.barrier();
    PostMessageW(a.main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_until([&] { return !IsWindowVisible(a.main); }));
    // The reply to this barrier shows that the launcher still handles commands, and by then the
    // close would have destroyed the window if it was going to.
    a.barrier();
    EXPECT_TRUE(IsWindow(a.main)) << "the app lives on behind its visible window";

    // With no visible secondary window left, closing ends the app.
    a.send("WINCLOSE sync");
    ASSERT_TRUE(a.lines.wait_for("WINCLOSED sync"));
    PostMessageW(a.main, WM_CLOSE, 0, 0);
    // The launcher ends by itself with exit code 0, which is why there is no quit() here.
    EXPECT_EQ(a.launcher->wait(), 0u);
}

TEST(NoMainWindow, WindowsWaitForTheSharedEnvironmentInOrder) {
    App a;
    a.start_without_main({{"ZELKOR_STANDIN_FAIL_ENVIRONMENT", "3"}});
    HWND host = a.launcher->find_window(L"ZelkorHost", L"Windows test");
    ASSERT_NE(host, nullptr);
    PostMessageW(host, WM_CLOSE, 0, 0);
    // "gone" is opened and closed before the runtime is accepted, so its browser request is still
    // waiting at that moment and has to be dropped without disturbing q1 and q2.
    ASSERT_TRUE(a.wire.write("WINOPEN q1\nWINOPEN gone\nWINCLOSE gone\nWINOPEN q2\n"));
    // Comes after the WINOPEN lines, because in this mode the runtime connects once a secondary
    // window asks for it.
    ASSERT_NO_FATAL_FAILURE(a.accept_runtime());
    HWND q1 = a.secondary(L"q1"), q2 = a.secondary(L"q2");
    ASSERT_NE(q1, nullptr);
    ASSERT_NE(q2, nullptr);
    ASSERT_TRUE(a.lines.wait_for("WINCLOSED gone")) << a.lines.text();
    // Both queued requests must be in the log before the sync window is opened, so that its own
    // request comes third.
    ASSERT_TRUE(wait_until([&] {
        return a.log.matching({"env", "CreateCoreWebView2Controller"}).size() >= 2;
    })) << a.log.text();
    a.send("WINOPEN sync");
    ASSERT_NE(a.secondary(L"sync"), nullptr);
    // Called directly: has_sync is false in this mode, so secondary() runs no barrier, and this
    // one became possible when the sync window opened.
    a.barrier();
    const auto requests = a.log.matching({"env", "CreateCoreWebView2Controller"});
    ASSERT_EQ(requests.size(), 3u) << "q1, q2 and sync; the closed window's request is released\n"
                                   << a.log.text();
    EXPECT_EQ(text_of(requests[0][3]), hwnd_text(q1));
    EXPECT_EQ(text_of(requests[1][3]), hwnd_text(q2));
    // 0x80004005 is E_FAIL, logged once for each of the three failed attempts.
    EXPECT_EQ(a.log.matching({"env", "completed", "0x80004005"}).size(), 3u) << a.log.text();
    EXPECT_TRUE(a.log.wait_for({text_of(requests[0][2]), "Navigate", "file:///"}));

    // App-level hide and quiet show.
    a.send("WINOP hide");
    EXPECT_TRUE(wait_until([&] { return !IsWindowVisible(q1) && !IsWindowVisible(q2); }));
    a.send("WINOP show 0");
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(q1) && IsWindowVisible(q2); }));
    EXPECT_TRUE(IsWindow(host)) << "the host window ignores WM_CLOSE";
    a.quit();
}

} // namespace
