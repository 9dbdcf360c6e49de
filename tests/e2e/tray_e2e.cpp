// The tray icon through the real launcher, as a user meets it. Wine shows the
// icons of the display in its own tray window, one cell each; the tests click
// the first cell with SendInput and read its pixels back. The tray window and
// the taskbar theme belong to the whole display and prefix, so these run
// alone (PrefixWide).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "launched_app.h"
#include "mouse_input.h"
#include "window_probe.h"

using namespace peer;

namespace {

constexpr wchar_t kTitle[] = L"Tray test";

HWND first_cell() {
    HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    if (!tray) return nullptr;
    HWND cell = FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr);
    return cell && IsWindowVisible(cell) ? cell : nullptr;
}

HWND wait_cell() {
    HWND cell = nullptr;
    wait_until([&] { return (cell = first_cell()) != nullptr; });
    return cell;
}

POINT centre_of(HWND window) {
    const RECT r = window_rect(window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void click_cell(bool right) {
    HWND cell = wait_cell();
    ASSERT_NE(cell, nullptr) << "no tray cell";
    const POINT at = centre_of(cell);
    move_cursor(at);
    ASSERT_TRUE(wait_until([&] { return cursor_at(at); }));
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

HWND open_menu() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

// The UI thread of `owner` has left its menu loop and let the mouse go, so the
// next click reaches the tray again.
bool menu_loop_over(HWND owner) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    return open_menu() == nullptr && GetGUIThreadInfo(thread, &info) &&
           !(info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) && info.hwndCapture == nullptr;
}

void press(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

struct Tray : LaunchedApp {
    Tray() : LaunchedApp("tray") {}
    HWND owner = nullptr;

    void start() {
        ASSERT_EQ(first_cell(), nullptr) << "another program's tray icon is up";
        ASSERT_NO_FATAL_FAILURE(LaunchedApp::start({.title = kTitle, .main_window = false}));
        collect_wire();
        ASSERT_TRUE(wait_started().value_or("").starts_with("SYS theme "))
            << launcher->stderr_text();
        owner = launcher->wait_window(L"ZelkorHost", kTitle);
        ASSERT_NE(owner, nullptr);
    }
    void block(std::initializer_list<std::string> block_lines) {
        std::string text;
        for (const auto& line : block_lines)
            text += line + "\n";
        ASSERT_TRUE(wire.write(text));
    }
    // The menu a click opened, then dismissed by WM_CANCELMODE to its owner.
    void expect_menu_then_cancel(bool right) {
        ASSERT_NO_FATAL_FAILURE(click_cell(right));
        ASSERT_TRUE(wait_until([] { return open_menu() != nullptr; })) << "no tray menu opened";
        SendMessageW(owner, WM_CANCELMODE, 0, 0);
        ASSERT_TRUE(wait_until([&] { return menu_loop_over(owner); })) << "the menu stayed";
    }
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const auto& line : lines.from(0))
            if (line.starts_with("TRAY") || line.starts_with("NOTIFYCLICK")) out.push_back(line);
        return out;
    }
};

TEST(PrefixWideTray, BareBlockAClickAndRemoval) {
    Tray a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(a.block({"TRAYBEGIN", "TRAYEND"}));
    ASSERT_NE(wait_cell(), nullptr) << "TRAYBEGIN and TRAYEND show an icon";
    ASSERT_NO_FATAL_FAILURE(click_cell(false));
    ASSERT_TRUE(a.lines.wait_for("TRAYCLICK")) << a.lines.text();
    ASSERT_NO_FATAL_FAILURE(click_cell(true));
    ASSERT_TRUE(a.lines.wait_count("TRAYCLICK", 2)) << "without a menu the right button clicks";
    EXPECT_EQ(open_menu(), nullptr);

    ASSERT_NO_FATAL_FAILURE(a.block({"TRAYREMOVE", "TRAYREMOVE"}));
    EXPECT_TRUE(wait_until([] { return first_cell() == nullptr; })) << "the cell empties";
    a.reader_barrier("after-remove");
    ASSERT_NO_FATAL_FAILURE(a.block({"TRAYBEGIN", "TRAYEND"}));
    EXPECT_NE(wait_cell(), nullptr) << "a block after removal adds the icon again";
    EXPECT_EQ(a.events(), (std::vector<std::string>{"TRAYCLICK", "TRAYCLICK"}));
    a.quit();
    EXPECT_TRUE(wait_until([] { return first_cell() == nullptr; })) << "the icon goes at exit";
}

TEST(PrefixWideTray, MenuAndTheLeftClickFlag) {
    Tray a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(a.block({"TRAYBEGIN App\t\t1\tRunning\t1", "ITEM open\tOpen",
                                     "ROLEITEM standard", "ITEM quit\tQuit", "TRAYEND"}));
    ASSERT_NE(wait_cell(), nullptr);
    ASSERT_NO_FATAL_FAILURE(click_cell(false));
    ASSERT_TRUE(a.lines.wait_for("TRAYCLICK")) << "flag 1: the left button clicks";

    ASSERT_NO_FATAL_FAILURE(click_cell(true));
    ASSERT_TRUE(wait_until([] { return open_menu() != nullptr; })) << "the right button opens it";
    press(VK_DOWN);
    press(VK_RETURN);
    ASSERT_TRUE(a.lines.wait_for("TRAY open")) << a.lines.text();
    ASSERT_TRUE(wait_until([&] { return menu_loop_over(a.owner); }));
    ASSERT_NO_FATAL_FAILURE(a.expect_menu_then_cancel(true));

    // Without the flag both buttons open the menu.
    ASSERT_NO_FATAL_FAILURE(a.block({"TRAYBEGIN App", "ITEM only\tOnly", "TRAYEND"}));
    a.reader_barrier("no-flag");
    ASSERT_NO_FATAL_FAILURE(a.expect_menu_then_cancel(false));
    ASSERT_NO_FATAL_FAILURE(a.expect_menu_then_cancel(true));

    // A last click without a menu: whatever the dismissed menus sent is in by then.
    ASSERT_NO_FATAL_FAILURE(a.block({"TRAYBEGIN App", "TRAYEND"}));
    a.reader_barrier("no-menu");
    ASSERT_NO_FATAL_FAILURE(click_cell(false));
    ASSERT_TRUE(a.lines.wait_count("TRAYCLICK", 2))
        << a.lines.text() << " menu open: " << (open_menu() != nullptr);
    EXPECT_EQ(a.events(), (std::vector<std::string>{"TRAYCLICK", "TRAY open", "TRAYCLICK"}));
    a.quit();
}

} // namespace
