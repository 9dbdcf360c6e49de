// Menu bars and accelerators through the real launcher: the bar's effect on
// the window from outside (Wine answers menu contents only inside the owning
// process), choosing items by keyboard navigation and by WM_COMMAND, role
// items pressing their shortcut into the page, and accelerators typed while
// the page has the focus. The stand-in's key widget stands for the page: it
// takes the focus on MoveFocus, raises AcceleratorKeyPressed and logs the keys
// that reach it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app_with_standin.h"
#include "key_input.h"
#include "window_probe.h"

using namespace peer;
using namespace peer::standin;

namespace {

struct MenusApp : AppWithStandin {
    MenusApp() : AppWithStandin("menus") {}
    HWND main = nullptr;
    int marks = 0;

    void start(std::map<std::string, std::string> env = {}) {
        env["ZELKOR_STANDIN_KEY_WIDGET"] = "1";
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.title = L"Menus test", .size = L"600x400", .env = std::move(env)}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
        main = launcher->find_window(nullptr, L"Menus test");
        ASSERT_NE(main, nullptr);
        ASSERT_NO_FATAL_FAILURE(open_sync_window());
    }
    void block(const std::vector<std::string>& lines) {
        for (const auto& line : lines)
            send(line);
        barrier();
    }
    // Every wire line the launcher sent before now has arrived.
    void wire_settled() { reader_barrier("m" + std::to_string(++marks)); }
    std::size_t count(const std::string& line, std::size_t from) { return lines.count(line, from); }
    // The main window in front with the page widget focused, so that typed
    // keys reach the page as they would a browser.
    void focus_page() {
        const DWORD thread = GetWindowThreadProcessId(main, nullptr);
        auto focus_in = [&](HWND top) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(thread, &info) && info.hwndFocus &&
                   GetAncestor(info.hwndFocus, GA_ROOT) == top &&
                   class_of(info.hwndFocus) == L"ZelkorStandinKeys" && GetForegroundWindow() == top;
        };
        // Activating the main window from the sync window moves the focus into
        // its page (WM_SETFOCUS, MoveFocus); nothing moves it after that.
        const HWND sync = launcher->find_window(L"ZelkorSecondary", nullptr);
        ASSERT_NE(sync, nullptr);
        SetForegroundWindow(sync);
        ASSERT_TRUE(wait_until([&] { return focus_in(sync); }))
            << "the sync window never had the focus";
        SetForegroundWindow(main);
        ASSERT_TRUE(wait_until([&] { return focus_in(main); }))
            << "the page widget never had the focus";
    }
    // The keys the page got since `from`, as "down 17" and "up 90".
    std::vector<std::string> page_keys(std::size_t from) {
        std::vector<std::string> keys;
        for (const auto& line : log.matching({"w1", "page-key"}, from))
            keys.push_back(text_of(line[2]) + " " + text_of(line[3]));
        return keys;
    }
};

TEST(Menus, AddingOrRemovingTheBarKeepsTheClientSize) {
    MenusApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    const SIZE client = client_size(app.main);
    const RECT outer = window_rect(app.main);
    ASSERT_EQ(GetMenu(app.main), nullptr);

    app.block({"MENUBEGIN", "MENU File", "ITEM new\tNew\tCmd+N", "MENUEND"});
    EXPECT_NE(GetMenu(app.main), nullptr);
    EXPECT_EQ(client_size(app.main).cx, client.cx);
    EXPECT_EQ(client_size(app.main).cy, client.cy);
    EXPECT_GT(window_rect(app.main).bottom, outer.bottom) << "the frame grows by the bar";

    app.block({"MENUBEGIN", "MENU Only a title", "MENUEND", "CHROME \t\t\t\t\t\t0"});
    EXPECT_EQ(GetMenu(app.main), nullptr) << "the menu flag is off";
    EXPECT_EQ(client_size(app.main).cy, client.cy);
    app.block({"CHROME \t\t\t\t\t\t1"});
    EXPECT_NE(GetMenu(app.main), nullptr);
    EXPECT_EQ(client_size(app.main).cy, client.cy);

    app.block({"MENUBEGIN", "ITEM lost", "MENUEND"});
    EXPECT_EQ(GetMenu(app.main), nullptr) << "a block without top menus removes the bar";
    EXPECT_EQ(client_size(app.main).cy, client.cy);
    EXPECT_EQ(window_rect(app.main).bottom, outer.bottom);
    app.quit();
}

TEST(Menus, CommandsByIdSendTheirItemOrPerformTheirRole) {
    MenusApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    // A fresh process: the main window's bar is built first, from id 1000.
    app.block({"MENUBEGIN", "MENU File", "ITEM new\tNew\tCmd+N", "ITEM off\tOff\t\td",
               "MENUROLE edit", "ROLEITEM undo", "MENUEND"});
    ASSERT_NO_FATAL_FAILURE(app.focus_page());
    const std::size_t wire_mark = app.lines.size();
    const std::size_t keys_mark = app.log.size();

    PostMessageW(app.main, WM_COMMAND, 1000, 0);
    EXPECT_TRUE(app.lines.wait_for("MENU new", wire_mark)) << app.lines.text();
    PostMessageW(app.main, WM_COMMAND, 1001, 0);
    PostMessageW(app.main, WM_COMMAND, 1002, 0);
    // Undo presses Ctrl+Z into the page, in one piece.
    const std::vector<std::string> undo = {"down 17", "down 90", "up 90", "up 17"};
    EXPECT_TRUE(wait_until([&] { return app.page_keys(keys_mark).size() >= undo.size(); }))
        << app.log.text();
    EXPECT_EQ(app.page_keys(keys_mark), undo);
    app.barrier();
    ASSERT_NO_FATAL_FAILURE(app.wire_settled());
    EXPECT_EQ(app.count("MENU off", wire_mark), 0u) << "a disabled item sends nothing";
    EXPECT_EQ(app.lines.starting_with("MENU ", wire_mark).size(), 1u) << app.lines.text();
    app.quit();
}

// Unclosed submenus by the ten thousand: the reader thread copies the tree to
// the UI thread, which builds, updates and replaces it. The launcher must
// still answer and quit.
TEST(Menus, AFloodOfUnclosedSubmenusLeavesTheLauncherWorking) {
    MenusApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    for (const char* begin : {"MENUBEGIN", "CTXBEGIN"}) {
        SCOPED_TRACE(begin);
        std::string block = std::string(begin) + "\n";
        if (std::string_view(begin) == "MENUBEGIN") block += "MENU Deep\n";
        for (int i = 0; i < 22000; ++i)
            block += "SUB s" + std::to_string(i) + "\n";
        block += std::string("ITEM deep\tDeep\n") +
                 (std::string_view(begin) == "MENUBEGIN" ? "MENUEND" : "CTXEND");
        ASSERT_NO_FATAL_FAILURE(app.send(block));
        ASSERT_NO_FATAL_FAILURE(app.send("MENUUPD deep\tDeeper\t1"));
        ASSERT_NO_FATAL_FAILURE(app.wire_settled());
        app.barrier();
    }
    const std::size_t mark = app.lines.size();
    app.send("GET q1 item:deep");
    EXPECT_TRUE(app.lines.wait_for(
        "GOT q1 {\"exists\":true,\"label\":\"Deeper\",\"checked\":true,\"enabled\":true}", mark))
        << app.lines.text();
    app.block({"MENUBEGIN", "MENUEND", "CTXCLEAR"});
    app.quit();
}

TEST(Menus, KeyboardNavigationOfTheBarChoosesAnItem) {
    MenusApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    app.block({"MENUBEGIN", "MENU File", "ITEM open\tOpen", "ITEM new\tNew\tCmd+N", "MENUEND"});
    ASSERT_NO_FATAL_FAILURE(app.focus_page());
    const std::size_t mark = app.lines.size();
    // Alt enters the bar, Down opens File on its first item, Down again, Enter.
    press({{VK_MENU, false}, {VK_MENU, true}});
    press({{VK_DOWN, false}, {VK_DOWN, true}});
    press({{VK_DOWN, false}, {VK_DOWN, true}});
    press({{VK_RETURN, false}, {VK_RETURN, true}});
    EXPECT_TRUE(app.lines.wait_for("MENU new", mark)) << app.lines.text() << app.log.text();
    app.quit();
}

// The popup menu of the launcher's process that is on the screen now.
HWND shown_menu(DWORD pid) {
    HWND found = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w && !found;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) found = w;
    }
    return found;
}

// A block that arrives while the bar's menu is open runs inside its loop: the
// open menu still delivers the user's choice, and the new bar is the one the
// next navigation finds.
TEST(Menus, ABlockWhileTheBarsMenuIsOpenKeepsTheChoice) {
    MenusApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    app.block({"MENUBEGIN", "MENU File", "ITEM open\tOpen", "ITEM new\tNew", "MENUEND"});
    ASSERT_NO_FATAL_FAILURE(app.focus_page());
    const std::size_t mark = app.lines.size();
    press({{VK_MENU, false}, {VK_MENU, true}});
    press({{VK_DOWN, false}, {VK_DOWN, true}});
    ASSERT_TRUE(wait_until([&] { return shown_menu(app.launcher->pid()) != nullptr; }))
        << "File never opened";
    for (int twice = 0; twice < 2; ++twice)
        app.block({"MENUBEGIN", "MENU File", "ITEM open\tOpen", "ITEM new\tNew",
                   "ITEM later\tLater", "MENUEND"});
    ASSERT_NE(shown_menu(app.launcher->pid()), nullptr) << "the open menu was closed";
    press({{VK_DOWN, false}, {VK_DOWN, true}});
    press({{VK_RETURN, false}, {VK_RETURN, true}});
    EXPECT_TRUE(app.lines.wait_for("MENU new", mark)) << app.lines.text();
    ASSERT_TRUE(wait_until([&] { return shown_menu(app.launcher->pid()) == nullptr; }));
    app.barrier();

    press({{VK_MENU, false}, {VK_MENU, true}});
    for (int down = 0; down < 3; ++down)
        press({{VK_DOWN, false}, {VK_DOWN, true}});
    press({{VK_RETURN, false}, {VK_RETURN, true}});
    EXPECT_TRUE(app.lines.wait_for("MENU later", mark)) << app.lines.text();
    ASSERT_NO_FATAL_FAILURE(app.wire_settled());
    EXPECT_EQ(app.lines.starting_with("MENU ", mark),
              (std::vector<std::string>{"MENU new", "MENU later"}));
    app.quit();
}

TEST(Menus, AcceleratorsFromThePageMatchCtrlAltAndShiftExactly) {
    MenusApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    app.block({"MENUBEGIN", "MENU Keys", "ITEM upper\tUpper\tCmd+K", "ITEM lower\tLower\tCmd+j",
               "ITEM off\tOff\tCmd+x\td", "ITEM both\tBoth\tCtrl+Alt+b", "MENUEND"});
    ASSERT_NO_FATAL_FAILURE(app.focus_page());
    struct Case {
        std::vector<WORD> modifiers;
        WORD key;
        const char* event; // "" none
        bool handled;
    };
    const Case cases[] = {
        {{VK_CONTROL, VK_SHIFT}, 'K', "MENU upper", true},
        {{VK_CONTROL}, 'K', "", false},
        {{VK_CONTROL}, 'J', "MENU lower", true},
        {{VK_CONTROL, VK_SHIFT}, 'J', "", false},
        {{VK_CONTROL}, 'X', "", true}, // disabled: swallowed, no event
        {{VK_CONTROL, VK_MENU}, 'B', "MENU both", true},
        {{}, 'K', "", false}, // no Ctrl
    };
    for (const Case& c : cases) {
        const std::size_t wire_mark = app.lines.size();
        const std::size_t log_mark = app.log.size();
        ASSERT_NO_FATAL_FAILURE(press(chord(c.modifiers, c.key)));
        const std::string key = "key=" + std::to_string(c.key);
        std::optional<Fields> raised;
        ASSERT_TRUE(wait_until([&] {
            for (const auto& line :
                 app.log.matching({"w1", "raised", "AcceleratorKeyPressed"}, log_mark))
                if (line.size() > 6 && text_of(line[5]) == key && text_of(line[4]) == "kind=0")
                    raised = line;
            return raised.has_value();
        })) << c.key
            << "\n"
            << app.log.text();
        EXPECT_EQ(text_of((*raised)[6]), c.handled ? "handled=1" : "handled=0") << c.key;
        ASSERT_NO_FATAL_FAILURE(app.wire_settled());
        const auto events = app.lines.starting_with("MENU ", wire_mark);
        if (*c.event)
            EXPECT_EQ(events, std::vector<std::string>{c.event}) << c.key;
        else
            EXPECT_TRUE(events.empty()) << c.key << ": " << app.lines.text();
        const bool reached_page =
            app.log.matching({"w1", "page-key", "down", std::to_string(c.key)}, log_mark).size() >
            0;
        EXPECT_EQ(reached_page, !c.handled) << c.key << ": a handled key stays from the page";
    }
    app.quit();
}

TEST(Menus, F12OpensTheDeveloperToolsOnlyUnderTheDebugFlag) {
    for (const bool debug : {false, true}) {
        MenusApp app;
        std::map<std::string, std::string> env;
        if (debug) env["ZELKOR_DEBUG"] = "1";
        ASSERT_NO_FATAL_FAILURE(app.start(env));
        ASSERT_NO_FATAL_FAILURE(app.focus_page());
        const std::size_t mark = app.log.size();
        ASSERT_NO_FATAL_FAILURE(press(chord({}, VK_F12)));
        const auto raised =
            app.log.wait_for({"w1", "raised", "AcceleratorKeyPressed"}, kPatience, mark);
        ASSERT_TRUE(raised) << app.log.text();
        EXPECT_EQ(text_of((*raised)[6]), debug ? "handled=1" : "handled=0");
        ASSERT_TRUE(app.control.inject({"w1", "ping", "f12"}));
        ASSERT_TRUE(app.log.wait_for({"w1", "pong", "f12"}, kPatience, mark));
        EXPECT_EQ(app.log.matching({"w1", "OpenDevToolsWindow"}, mark).size(), debug ? 1u : 0u)
            << "debug " << debug << "\n"
            << app.log.text();
        app.quit();
    }
}

} // namespace
