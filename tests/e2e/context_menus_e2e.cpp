// The page context menu end to end: the real launcher builds the menu from a
// CTX block and answers the stand-in's ContextMenuRequested in every window;
// the test finds the open "#32768" popup on the display, chooses with the
// keyboard through SendInput and reads the CTX event on the wire.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "app_with_standin.h"
#include "mouse_input.h"
#include "prefix_settings.h"

namespace {

using namespace peer;

// Both the title begin gives the launcher and the one it then searches for, so the window found is
// the one started here.
const std::wstring kTitle = L"Context menu test";

// The popup menu of the launcher's process that is on the screen now.
HWND shown_menu(DWORD pid) {
    // EnumWindows hands its callback a single LPARAM, and a lambda only converts to the callback
    // pointer when it captures nothing. So the pid going in and the window coming out share one
    // struct passed by address.
    struct Search {
        DWORD pid;
        HWND found = nullptr;
    } search{pid};
    // The return value is not used: EnumWindows also returns FALSE when the callback stops it
    // early, which is the successful case here. A null `found` is what tells that no menu is open.
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // Room for 15 characters and the terminator. A longer class name is cut to 15, which
            // still cannot equal the six characters of "#32768".
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            // "#32768" is the window class Windows uses for every popup menu, so the process id is
            // needed to leave out menus of other programs.
            if (owner == s->pid && std::wstring_view(name) == L"#32768" &&
                IsWindowVisible(window)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Presses and releases one key. Both events go in one SendInput call, so no other input can come
// between them. They reach whatever has the keyboard at that moment, so a caller waits for the
// menu to be open first.
void press(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = key;
    // The release is a copy of the press, so the two differ in the KEYUP flag alone.
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

class CtxApp : public AppWithStandin {
  public:
    CtxApp() : AppWithStandin("ctxmenu") {}

    // `env` is fixed when the launcher starts, so a test that needs another environment needs
    // another CtxApp. A failed ASSERT leaves only this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void begin(std::map<std::string, std::string> env = {}) {
        ASSERT_NO_FATAL_FAILURE(start({.title = kTitle, .size = L"700x500", .env = env}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
        main = launcher->wait_window(nullptr, kTitle.c_str());
        ASSERT_NE(main, nullptr);
    }
    // Sends the lines; once the reader has handed them on, the UI thread meets
    // them before anything the stand-in queues for it later.
    void send_all(std::initializer_list<std::string> block) {
        for (const std::string& line : block)
            ASSERT_NO_FATAL_FAILURE(send(line));
        // The counter gives each barrier of this app its own name: m1, then m2 and so on.
        ASSERT_NO_FATAL_FAILURE(reader_barrier("m" + std::to_string(++marks_)));
    }
    // A right click in webview `view`; the log position before it.
    // Without x and y the browser cannot say where.
    std::size_t right_click(const std::string& view, std::optional<POINT> at) {
        // Taken before the click is injected. Taken after it, the mark could already lie behind
        // the report that outcome waits for.
        const std::size_t mark = log.settled_size();
        std::vector<std::string> line{view, "context-menu"};
        // With a point of 10, 21 the line is "w1 context-menu 10 21"; without one it ends after
        // "context-menu".
        if (at) line.insert(line.end(), {std::to_string(at->x), std::to_string(at->y)});
        EXPECT_TRUE(control.inject(line));
        return mark;
    }
    // "handled=0/1" once every handler of the request returned.
    std::string outcome(const std::string& view, std::size_t mark) {
        const auto raised = log.wait_for({view, "raised", "ContextMenuRequested"}, kPatience, mark);
        // The result is the fifth field, hence the size check. A timeout or a short line gives "no
        // report", which equals neither expected value and so fails the caller's comparison with a
        // readable word.
        return raised && raised->size() > 4 ? standin::text_of((*raised)[4]) : "no report";
    }
    // Down and Enter choose the first item of the open menu; its event arrives
    // before the request ends.
    void choose_first(const std::string& view, std::size_t mark, const std::string& event) {
        press(VK_DOWN);
        press(VK_RETURN);
        EXPECT_TRUE(lines.wait_for(event)) << lines.text();
        EXPECT_EQ(outcome(view, mark), "handled=1");
    }
    HWND wait_menu() {
        HWND menu = nullptr;
        // The assignment inside the condition keeps the last window looked up, so after a timeout
        // this returns null and the caller must check for it.
        wait_until([&] { return (menu = shown_menu(launcher->pid())) != nullptr; });
        return menu;
    }
    // The last bounds the launcher gave webview `view`.
    RECT bounds(const std::string& view) {
        const auto lines = log.matching({view, "put_Bounds"});
        RECT r{};
        // Six fields are needed: the view, the call's name and four numbers. With fewer, the
        // result is an empty rectangle at 0, 0.
        if (lines.empty() || lines.back().size() < 6) return r;
        const auto& b = lines.back();
        r = {std::stol(*b[2]), std::stol(*b[3]), std::stol(*b[4]), std::stol(*b[5])};
        return r;
    }

    // Null until begin has found the window.
    HWND main = nullptr;

  private:
    int marks_ = 0;
};

// Choosing this item is reported as "CTX copyLink", the word before the tab.
const std::initializer_list<std::string> kCopyLinkMenu = {"CTXBEGIN", "ITEM copyLink\tCopy link",
                                                          "CTXEND"};

// PrefixWide: the display scale is read by every process the prefix starts.
TEST(PrefixWideContextMenu, OpensAtTheScaledClickPointAndSendsTheChoice) {
    // 144 is 150 percent of the usual 96 DPI, which is where the 1.5 of the two window-scale cases
    // comes from. It is set before the loop so that it holds when each case's launcher starts.
    DisplayDpi at_150_percent(144);
    const struct {
        const char* label;
        std::map<std::string, std::string> env;
        double scale;
    } cases[] = {
        {"the browser's own scale", {{"ZELKOR_STANDIN_RASTERIZATION_SCALE", "2"}}, 2.0},
        {"a browser without one: the window's", {{"ZELKOR_STANDIN_CONTROLLER_VERSION", "2"}}, 1.5},
        {"a scale of 0: the window's", {{"ZELKOR_STANDIN_RASTERIZATION_SCALE", "0"}}, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CtxApp a;
        ASSERT_NO_FATAL_FAILURE(a.begin(c.env));
        ASSERT_NO_FATAL_FAILURE(a.send_all(kCopyLinkMenu));
        const std::size_t mark = a.right_click("w1", POINT{10, 21});
        // Waited for before any key is pressed, so the request must be marked handled without
        // waiting for the user's choice.
        EXPECT_TRUE(a.log.wait_for({"w1", "ContextMenu.put_Handled", "1"}, kPatience, mark))
            << a.log.text(mark);
        const HWND menu = a.wait_menu();
        ASSERT_NE(menu, nullptr) << "no menu opened\n" << a.log.text(mark);
        POINT origin{0, 0};
        ClientToScreen(a.main, &origin);
        const RECT bounds = a.bounds("w1");
        RECT shown{};
        GetWindowRect(menu, &shown);
        // The expected corner is the client area's screen origin, plus the webview's offset in it,
        // plus the scaled click. At scale 2 the click 10, 21 adds 20 and 42. At 1.5 it adds 15 and
        // 31.5, which lround makes 32, so the odd y also checks the rounding.
        EXPECT_EQ(shown.left, origin.x + bounds.left + std::lround(10 * c.scale));
        EXPECT_EQ(shown.top, origin.y + bounds.top + std::lround(21 * c.scale));
        a.choose_first("w1", mark, "CTX copyLink");
        a.quit();
    }
}

TEST(ContextMenu, CancelledMenuSendsNothing) {
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin());
    ASSERT_NO_FATAL_FAILURE(a.send_all(kCopyLinkMenu));
    const std::size_t mark = a.right_click("w1", POINT{10, 20});
    ASSERT_NE(a.wait_menu(), nullptr);
    // WM_CANCELMODE makes a window drop its menu without a choice, as if the user had dismissed
    // it.
    SendMessageW(a.main, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(a.outcome("w1", mark), "handled=1");
    EXPECT_EQ(shown_menu(a.launcher->pid()), nullptr);
    // Anything the choice had sent was on the wire before the request ended.
    ASSERT_NO_FATAL_FAILURE(a.reader_barrier("after"));
    EXPECT_TRUE(a.lines.starting_with("CTX").empty()) << a.lines.text();
    a.quit();
}

// The open menu is replaced under it: the choice finds no entry, and the
// next right click sees the new state.
TEST(ContextMenu, ClearedWhileOpenSendsNothing) {
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin());
    ASSERT_NO_FATAL_FAILURE(a.open_sync_window());
    ASSERT_NO_FATAL_FAILURE(a.send_all(kCopyLinkMenu));
    std::size_t mark = a.right_click("w1", POINT{10, 20});
    ASSERT_NE(a.wait_menu(), nullptr);
    ASSERT_NO_FATAL_FAILURE(a.send("CTXCLEAR"));
    // The clear must have taken effect before the keys are pressed; otherwise the choice could
    // still find its entry.
    ASSERT_NO_FATAL_FAILURE(a.barrier());
    press(VK_DOWN);
    press(VK_RETURN);
    // Still handled, because the launcher had already shown its own menu for this request. Only
    // the next click, with no menu set, is left to the browser.
    EXPECT_EQ(a.outcome("w1", mark), "handled=1");
    ASSERT_NO_FATAL_FAILURE(a.reader_barrier("after"));
    EXPECT_TRUE(a.lines.starting_with("CTX").empty()) << a.lines.text();
    mark = a.right_click("w1", POINT{10, 20});
    EXPECT_EQ(a.outcome("w1", mark), "handled=0");
    a.quit();
}

TEST(ContextMenu, WithoutAClickPointOpensAtTheCursor) {
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin());
    ASSERT_NO_FATAL_FAILURE(a.send_all(kCopyLinkMenu));
    const POINT cursor{300, 200};
    move_cursor(cursor);
    // The cursor must have arrived before the click, since its position decides where the menu
    // opens.
    ASSERT_TRUE(wait_until([&] { return cursor_at(cursor); }));
    const std::size_t mark = a.right_click("w1", std::nullopt);
    const HWND menu = a.wait_menu();
    ASSERT_NE(menu, nullptr) << a.log.text(mark);
    RECT shown{};
    GetWindowRect(menu, &shown);
    // Cursor positions are already screen coordinates, so neither the window's origin nor a scale
    // is added.
    EXPECT_EQ(shown.left, cursor.x);
    EXPECT_EQ(shown.top, cursor.y);
    SendMessageW(a.main, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(a.outcome("w1", mark), "handled=1");
    a.quit();
}

TEST(ContextMenu, EveryWindowsWebviewShowsTheOneMenu) {
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin());
    ASSERT_NO_FATAL_FAILURE(a.send("WINOPEN side"));
    // The second webview must be listening for the request before it is clicked, or nothing would
    // answer.
    ASSERT_TRUE(a.log.wait_for({"w2", "add_ContextMenuRequested"})) << a.log.text();
    ASSERT_NO_FATAL_FAILURE(a.send_all(kCopyLinkMenu));
    const std::size_t mark = a.right_click("w2", POINT{5, 6});
    ASSERT_NE(a.wait_menu(), nullptr);
    a.choose_first("w2", mark, "CTX copyLink");
    a.quit();
}

TEST(ContextMenu, RoleItemPressesItsKeysIntoThePage) {
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin({{"ZELKOR_STANDIN_KEY_WIDGET", "1"}}));
    ASSERT_NO_FATAL_FAILURE(a.send_all({"CTXBEGIN", "ROLEITEM copy", "CTXEND"}));
    const std::size_t mark = a.right_click("w1", POINT{10, 20});
    ASSERT_NE(a.wait_menu(), nullptr);
    // The keys are pressed here directly because choose_first waits for a CTX event, and a role
    // item sends none.
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_EQ(a.outcome("w1", mark), "handled=1");
    // Ctrl+C in one piece, whatever of Enter reached the page around it.
    const std::vector<std::string> copy = {"down 17", "down 67", "up 67", "up 17"};
    std::vector<std::string> keys;
    EXPECT_TRUE(wait_until([&] {
        // Each attempt reads the whole log from the mark again, so keys left from the previous
        // attempt would be counted twice.
        keys.clear();
        for (const auto& line : a.log.matching({"w1", "page-key"}, mark))
            if (standin::text_of(line[3]) != "13")
                keys.push_back(standin::text_of(line[2]) + " " + standin::text_of(line[3]));
        // At least, not exactly: a surplus key ends the wait too and then fails the comparison
        // below.
        return keys.size() >= copy.size();
    })) << a.log.text(mark);
    EXPECT_EQ(keys, copy);
    ASSERT_NO_FATAL_FAILURE(a.reader_barrier("after"));
    EXPECT_TRUE(a.lines.starting_with("CTX").empty()) << a.lines.text();
    a.quit();
}

// A block that arrives while the menu is open runs inside the menu's loop: the
// open menu still sends what the user chose, and the block's menu is the one
// the next right click shows.
TEST(ContextMenu, ABlockWhileOpenKeepsTheChoice) {
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin());
    ASSERT_NO_FATAL_FAILURE(a.open_sync_window());
    ASSERT_NO_FATAL_FAILURE(a.send_all(kCopyLinkMenu));
    std::size_t mark = a.right_click("w1", POINT{10, 20});
    ASSERT_NE(a.wait_menu(), nullptr);
    for (int twice = 0; twice < 2; ++twice)
        ASSERT_NO_FATAL_FAILURE(
            a.send_all({"CTXBEGIN", "ITEM other\tOther", "ITEM copyLink\tCopy link", "CTXEND"}));
    ASSERT_NO_FATAL_FAILURE(a.barrier());
    ASSERT_NE(shown_menu(a.launcher->pid()), nullptr) << "the open menu was closed";
    a.choose_first("w1", mark, "CTX copyLink");
    mark = a.right_click("w1", POINT{10, 20});
    ASSERT_NE(a.wait_menu(), nullptr);
    a.choose_first("w1", mark, "CTX other");
    ASSERT_NO_FATAL_FAILURE(a.reader_barrier("after"));
    EXPECT_EQ(a.lines.starting_with("CTX"),
              (std::vector<std::string>{"CTX copyLink", "CTX other"}));
    a.quit();
}

// A right click in a secondary window keeps that window in front, and a role
// item types into its page, not into the main window's.
TEST(ContextMenu, RoleItemOfAnotherWindowTypesIntoThatWindow) {
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin({{"ZELKOR_STANDIN_KEY_WIDGET", "1"}}));
    ASSERT_NO_FATAL_FAILURE(a.send("WINOPEN side"));
    ASSERT_TRUE(a.log.wait_for({"w2", "add_ContextMenuRequested"})) << a.log.text();
    const HWND side = a.wait_secondary(L"side");
    ASSERT_NE(side, nullptr);
    ASSERT_NO_FATAL_FAILURE(a.send_all({"CTXBEGIN", "ROLEITEM copy", "CTXEND"}));
    const DWORD thread = GetWindowThreadProcessId(side, nullptr);
    auto page_focused_in = [&](HWND top) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        wchar_t name[32] = {};
        return GetGUIThreadInfo(thread, &info) && info.hwndFocus &&
               GetAncestor(info.hwndFocus, GA_ROOT) == top &&
               GetClassNameW(info.hwndFocus, name, 32) &&
               std::wstring_view(name) == L"ZelkorStandinKeys" && GetForegroundWindow() == top;
    };
    // Activating a window moves the focus into its page.
    SetForegroundWindow(a.main);
    ASSERT_TRUE(wait_until([&] { return page_focused_in(a.main); }));
    SetForegroundWindow(side);
    ASSERT_TRUE(wait_until([&] { return page_focused_in(side); }))
        << "the side page never had the focus";

    const std::size_t mark = a.right_click("w2", POINT{5, 6});
    ASSERT_NE(a.wait_menu(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), side) << "the menu brought another window to the front";
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_EQ(a.outcome("w2", mark), "handled=1");
    auto copy_keys = [&](const std::string& view) {
        std::vector<std::string> keys;
        for (const auto& line : a.log.matching({view, "page-key"}, mark))
            if (standin::text_of(line[3]) != "13")
                keys.push_back(standin::text_of(line[2]) + " " + standin::text_of(line[3]));
        return keys;
    };
    const std::vector<std::string> copy = {"down 17", "down 67", "up 67", "up 17"};
    EXPECT_TRUE(wait_until([&] { return copy_keys("w2").size() >= copy.size(); }))
        << a.log.text(mark);
    EXPECT_EQ(copy_keys("w2"), copy);
    EXPECT_EQ(copy_keys("w1"), std::vector<std::string>{}) << "keys reached the main page";
    EXPECT_EQ(GetForegroundWindow(), side);
    a.quit();
}

TEST(ContextMenu, BrowsersMenuComesBackWithoutOne) {
    const struct {
        const char* label;
        std::initializer_list<std::string> lines;
        const char* outcome;
    } cases[] = {
        {"nothing set", {}, "handled=0"},
        {"an empty block", {"CTXBEGIN", "CTXEND"}, "handled=0"},
        {"a block of unknown roles", {"CTXBEGIN", "ROLEITEM nothing", "CTXEND"}, "handled=0"},
        {"a cleared menu", {"CTXBEGIN", "ITEM a", "CTXEND", "CTXCLEAR"}, "handled=0"},
        {"suppressed", {"CTXSUPPRESS 1"}, "handled=1"},
        {"suppressed, then not", {"CTXSUPPRESS 1", "CTXSUPPRESS 0"}, "handled=0"},
        {"suppressed by a word other than 1", {"CTXSUPPRESS 1", "CTXSUPPRESS yes"}, "handled=0"},
        {"cleared while suppressed",
         {"CTXSUPPRESS 1", "CTXBEGIN", "ITEM a", "CTXEND", "CTXCLEAR"},
         "handled=1"},
    };
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin());
    const std::size_t settings_before =
        a.log.matching({"w1", "put_AreDefaultContextMenusEnabled"}).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(a.send_all({"CTXSUPPRESS 0", "CTXCLEAR"}));
        ASSERT_NO_FATAL_FAILURE(a.send_all(c.lines));
        const std::size_t mark = a.right_click("w1", POINT{10, 20});
        EXPECT_EQ(a.outcome("w1", mark), c.outcome) << a.log.text(mark);
        EXPECT_EQ(shown_menu(a.launcher->pid()), nullptr);
    }
    // The handlers decide; the browser's own setting stays as it was.
    EXPECT_EQ(a.log.matching({"w1", "put_AreDefaultContextMenusEnabled"}).size(), settings_before);
    a.quit();
}

TEST(ContextMenu, WithoutTheEventTheSettingSuppresses) {
    CtxApp a;
    ASSERT_NO_FATAL_FAILURE(a.begin({{"ZELKOR_STANDIN_WEBVIEW_VERSION", "10"}}));
    EXPECT_TRUE(a.log.matching({"w1", "add_ContextMenuRequested"}).empty());
    for (const char* flag : {"1", "0", "1"}) {
        SCOPED_TRACE(flag);
        // A new mark each round: the third flag repeats the first, and without it the first
        // round's line would satisfy the wait.
        const std::size_t mark = a.log.settled_size();
        ASSERT_NO_FATAL_FAILURE(a.send(std::string("CTXSUPPRESS ") + flag));
        EXPECT_TRUE(
            a.log.wait_for({"w1", "put_AreDefaultContextMenusEnabled", flag[0] == '1' ? "0" : "1"},
                           kPatience, mark))
            << a.log.text(mark);
    }
    a.quit();
}

} // namespace
