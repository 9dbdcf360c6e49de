// GET through the real launcher: every answer is compared with what this test
// reads from the same windows, cursor, screen and processes itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_with_standin.h"
#include "mouse_input.h"
#include "prefix_settings.h"
#include "window_probe.h"

using namespace peer;

namespace {

// The windows are created with this title and start_main() finds the main one by it, so both uses
// have to stay the same string.
constexpr wchar_t kTitle[] = L"Queries test";

// Callers pass Win32 BOOLs and masked style bits as well as bools; the conversion turns any
// nonzero value, such as WS_EX_TOPMOST itself, into "true".
std::string boolean(bool value) {
    return value ? "true" : "false";
}

// Rounds to the nearest whole number, halves away from zero: 682.67 gives "683". The text has no
// decimal point.
std::string num(double value) {
    return std::to_string(std::lround(value));
}

MONITORINFO monitor_of(HWND window) {
    MONITORINFO info{};
    // GetMonitorInfoW rejects a structure whose cbSize is not set. MONITOR_DEFAULTTONEAREST finds
    // a monitor even for a window that lies outside the screen.
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info;
}

// What only the launcher knows of a window: the flags it keeps for the main one.
struct KeptFlags {
    // The defaults describe a window without kept flags, so the tests pass {} for secondary
    // windows.
    bool fullscreen = false;
    bool click_through = false;
    std::string level = "normal";
    std::optional<bool> frame; // none: from the caption style
    bool square_corners = false;
};

// The window state as this test reads the window, on the display's one screen
// at `scale`.
std::string state_of(HWND window, double scale, const KeptFlags& kept) {
    const RECT outer = window_rect(window);
    const SIZE client = client_size(window);
    const auto style = static_cast<DWORD>(style_of(window));
    const auto ex_style = static_cast<DWORD>(ex_style_of(window));
    const RECT screen = monitor_of(window).rcMonitor;
    // Physical pixels from the monitor's corner. They go out unscaled under "pixels" and divided
    // by the scale under "x", "y" and "local": at 150 %, a left edge of 150 gives 150 and 100.
    const LONG px = outer.left - screen.left, py = outer.top - screen.top;
    std::string controls = "[]";
    // Without WS_SYSMENU the list stays empty, whatever the other two bits say. With it "close"
    // comes first and the order is fixed, because the answer is compared as text.
    if (style & WS_SYSMENU) {
        controls = "[\"close\"";
        if (style & WS_MINIMIZEBOX) controls += ",\"minimize\"";
        if (style & WS_MAXIMIZEBOX) controls += ",\"maximize\"";
        controls += "]";
    }
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // mere nonzero test would take a bordered window without a caption for a framed one.
    const bool frame = kept.frame.value_or((style & WS_CAPTION) == WS_CAPTION);
    // The scale is the one number here with decimals, two of them: 1.5 becomes "1.50". num() would
    // round it to 2.
    char scale_text[16];
    std::snprintf(scale_text, sizeof scale_text, "%.2f", scale);
    // Tests compare this with the launcher's answer as one string, so key order, spacing and
    // number format count as much as the values. A field added to the answer has to be added here
    // at the same place.
    return "{\"x\":" + num(px / scale) + ",\"y\":" + num(py / scale) +
           ",\"width\":" + num(client.cx / scale) + ",\"height\":" + num(client.cy / scale) +
           ",\"outer\":{\"width\":" + num((outer.right - outer.left) / scale) +
           ",\"height\":" + num((outer.bottom - outer.top) / scale) +
           "},\"fullscreen\":" + boolean(kept.fullscreen) +
           ",\"minimized\":" + boolean(IsIconic(window)) +
           ",\"visible\":" + boolean(IsWindowVisible(window)) +
           ",\"focused\":" + boolean(GetForegroundWindow() == window) +
           ",\"alwaysOnTop\":" + boolean(ex_style & WS_EX_TOPMOST) +
           ",\"resizable\":" + boolean(style & WS_THICKFRAME) +
           ",\"clickThrough\":" + boolean(kept.click_through) + ",\"level\":\"" + kept.level +
           "\",\"allSpaces\":false,\"chrome\":{\"frame\":" + boolean(frame) +
           ",\"windowControls\":" + controls +
           ",\"transparent\":false,\"vibrancy\":null,\"squareCorners\":" +
           boolean(kept.square_corners) + ",\"acceptsFirstMouse\":true},\"screen\":{\"width\":" +
           num((screen.right - screen.left) / scale) +
           ",\"height\":" + num((screen.bottom - screen.top) / scale) + ",\"scale\":" + scale_text +
           "},\"screenId\":0,\"local\":{\"x\":" + num(px / scale) + ",\"y\":" + num(py / scale) +
           "},\"pixels\":{\"x\":" + std::to_string(px) + ",\"y\":" + std::to_string(py) +
           ",\"width\":" + std::to_string(client.cx) + ",\"height\":" + std::to_string(client.cy) +
           "}}";
}

// The mouse answer for a cursor at `cursor` against `window`, at 100 %.
std::string mouse_of(HWND window, POINT cursor) {
    // ScreenToClient overwrites its argument, so it works on a copy; the screen position in
    // `cursor` is still needed for the outer x and y. Left of or above the client area the result
    // is negative.
    POINT client = cursor;
    ScreenToClient(window, &client);
    const SIZE size = client_size(window);
    // The right and bottom edges are exclusive: in a client area 700 wide, x 699 is inside and x
    // 700 is not.
    const bool inside = client.x >= 0 && client.x < size.cx && client.y >= 0 && client.y < size.cy;
    const RECT screen = monitor_of(window).rcMonitor;
    return "{\"x\":" + std::to_string(cursor.x) + ",\"y\":" + std::to_string(cursor.y) +
           ",\"window\":{\"x\":" + std::to_string(client.x) + ",\"y\":" + std::to_string(client.y) +
           ",\"inside\":" + boolean(inside) + "},\"screen\":{\"id\":0,\"x\":0,\"y\":0,\"width\":" +
           std::to_string(screen.right - screen.left) +
           ",\"height\":" + std::to_string(screen.bottom - screen.top) + ",\"scale\":1.00}}";
}

// strtod stops at the first character after the number, so the rest of the answer needs no
// trimming. A malformed answer gives -1, which could pass a "less than" wait, but the failure is
// already recorded by then.
double seconds_of(const std::string& idle) {
    constexpr std::string_view kHead = "{\"seconds\":";
    EXPECT_TRUE(idle.starts_with(kHead)) << idle;
    return idle.starts_with(kHead) ? std::strtod(idle.c_str() + kHead.size(), nullptr) : -1;
}

// Runs the launcher for one test and puts questions to it. One of the two start functions comes
// first, since get(), block() and open() need the running launcher and its collected output.
struct App : AppWithStandin {
    App() : AppWithStandin("queries") {}
    // Set by start_main() only; it stays null after start_without_main().
    HWND main = nullptr;

    // The size is in logical pixels: 700 wide becomes a client area of 1050 pixels at 150 %.
    void start_main(const std::wstring& size = L"700x500") {
        // A fatal assertion leaves only the function it stands in, so each nested start step is
        // wrapped; otherwise the title lookup below would run after a failed start.
        ASSERT_NO_FATAL_FAILURE(start({.title = kTitle, .size = size}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
        main = launcher->find_window(nullptr, kTitle);
        ASSERT_NE(main, nullptr);
    }
    void start_without_main() {
        ASSERT_NO_FATAL_FAILURE(start({.title = kTitle, .main_window = false}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // Opens a secondary window and waits until it exists with its frame set.
    HWND open(const std::string& id) {
        send("WINOPEN " + id);
        HWND window = wait_secondary(widen(id));
        // A fatal assertion needs a function returning void, so a missing window is only recorded
        // here and the caller receives null.
        EXPECT_NE(window, nullptr) << id;
        get("windows"); // the window's set-up has run on the UI thread
        return window;
    }
    // Sends the lines in a single write, each ended by a newline, for commands that belong
    // together such as MENUBEGIN to MENUEND.
    void block(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines)
            text += l + "\n";
        ASSERT_TRUE(wire.write(text));
    }

    // The answer to "GET <id> <key>"; empty (and a failure) when none comes.
    std::string get(const std::string& key) {
        // Each question takes a new number, so an earlier answer to the same key is never mistaken
        // for this one. The space at the end keeps "g1" from matching the answer to g10.
        const std::string prefix = "GOT g" + std::to_string(++asked_) + " ";
        send("GET g" + std::to_string(asked_) + " " + key);
        std::vector<std::string> got;
        // The predicate keeps the matches it found, so front() below has an element once the wait
        // succeeds.
        if (!wait_until([&] { return !(got = lines.starting_with(prefix)).empty(); })) {
            ADD_FAILURE() << "no answer to GET " << key << "\n" << lines.text();
            return {};
        }
        return got.front().substr(prefix.size());
    }
    // Waits until the answer to `key` is what `want` gives at that moment: the
    // window system settles on its own time after an operation.
    void expect_settles(const std::string& key, const std::function<std::string()>& want) {
        // Every try asks again and reads the window again, because both sides may still be moving.
        // The last pair is kept outside the lambda for the failure message.
        std::string got, wanted;
        EXPECT_TRUE(wait_until([&] { return (got = get(key)) == (wanted = want()); }))
            << "GET " << key << "\n got: " << got << "\nwant: " << wanted;
    }

  private:
    // Numbering starts with g1 in each App, which the test of the dropped line relies on.
    int asked_ = 0;
};

TEST(Queries, WindowsListsMainFirstThenRegisteredIds) {
    App a;
    a.start_main();
    EXPECT_EQ(a.get("windows"), R"(["main"])");
    // Opened as b, then a, but expected as a, then b: the list does not follow the order of
    // opening.
    a.open("b");
    a.open("a");
    EXPECT_EQ(a.get("windows"), R"(["main","a","b"])");
    a.quit();
}

TEST(Queries, WindowsWithoutAMainWindow) {
    App a;
    a.start_without_main();
    EXPECT_EQ(a.get("windows"), "[]");
    a.send("WINOPEN x");
    // This step comes between the request and the wait for the window, so open(), which does both
    // in one go, is not used here.
    ASSERT_NO_FATAL_FAILURE(a.accept_runtime());
    ASSERT_NE(a.wait_secondary(L"x"), nullptr);
    EXPECT_EQ(a.get("windows"), R"(["x"])");
    // The plain key means the main window only; the open window x does not stand in for it.
    EXPECT_EQ(a.get("win"), "null");
    a.quit();
}

TEST(Queries, UnknownKeysAnswerNullAndALineWithoutIdIsDropped) {
    App a;
    a.start_main();
    // Taken before the line without an id is sent, so that an answer to it would be among the
    // replies examined below.
    const std::size_t mark = a.lines.size();
    a.send("GET weather");
    const struct {
        const char* key;
        const char* answer;
    } cases[] = {
        {"weather", "null"}, {"win:nosuch", "null"},
        {"Windows", "null"}, {"item:", R"({"exists":false})"},
        {"fgscreen", "0"},
    };
    // "Windows" shows that keys are case-sensitive, and "item:" that an empty item id counts as an
    // absent item, not as an unknown key.
    for (const auto& c : cases)
        EXPECT_EQ(a.get(c.key), c.answer) << c.key;
    // The first GOT after the dropped line answers the first keyed GET.
    const auto replies = a.lines.starting_with("GOT ", mark);
    ASSERT_FALSE(replies.empty());
    EXPECT_TRUE(replies.front().starts_with("GOT g1 ")) << a.lines.text();
    // One answer per keyed question, five in all; a sixth would mean that the line without an id
    // was answered too.
    EXPECT_EQ(replies.size(), std::size(cases)) << a.lines.text();
    a.quit();
}

TEST(Queries, WindowStateOfASecondaryAndAMinimizedMainWindow) {
    App a;
    a.start_main();
    HWND d = a.open("d");
    for (const char* op :
         {"WINOP@d pos 40 60", "WINOP@d ontop 1", "WINOP@d resizable 0", "WINOP@d level floating"})
        a.send(op);
    a.send("CHROME@d \tclose minimize");
    // Default flags although "level floating" was sent: a secondary window is expected to go on
    // reporting "normal".
    a.expect_settles("win:d", [&] { return state_of(d, 1.0, {}); });
    const std::string state = a.get("win:d");
    // state_of() reads the same window as the launcher, so the two would also agree if a command
    // had done nothing. These literal parts prove that the commands took effect.
    for (const char* part : {R"({"x":40,"y":60,)", R"("alwaysOnTop":true,"resizable":false,)",
                             R"("level":"normal")", R"("windowControls":["close","minimize"])"})
        EXPECT_NE(state.find(part), std::string::npos) << part << "\n" << state;

    a.send("CHROME@d 0");
    a.expect_settles("win:d", [&] { return state_of(d, 1.0, {}); });
    EXPECT_NE(a.get("win:d").find(R"("chrome":{"frame":false,)"), std::string::npos);

    a.send("WINOP minimize");
    ASSERT_TRUE(wait_until([&] { return IsIconic(a.main) != FALSE; }));
    // For the main window the frame is a kept flag, so it is given here instead of being derived
    // from the caption style.
    a.expect_settles("win", [&] { return state_of(a.main, 1.0, {.frame = true}); });
    EXPECT_NE(a.get("win").find(R"("minimized":true)"), std::string::npos);
    a.quit();
}

TEST(Queries, MouseAgainstTheWindowOrTheOwnerWindow) {
    App a;
    a.start_main();
    HWND d = a.open("d");
    a.send("WINOP@d pos 600 400");
    ASSERT_TRUE(wait_until([&] { return window_rect(d).left == 600; }));
    // The client area's corner in screen coordinates. The points are offsets from it, so the
    // caption and border sizes do not matter.
    POINT origin{0, 0};
    ClientToScreen(a.main, &origin);
    const SIZE size = client_size(a.main);
    const POINT points[] = {
        {origin.x + 10, origin.y + 20},                   // inside the main window
        {origin.x + size.cx - 1, origin.y + size.cy - 1}, // its last pixel
        {origin.x + size.cx, origin.y + 5},               // just right of it
        {origin.x + 3, origin.y - 1},                     // just above it
    };
    for (const POINT& at : points) {
        ASSERT_TRUE(SetCursorPos(at.x, at.y));
        ASSERT_TRUE(wait_until([&] { return cursor_at(at); }));
        // No window, an empty id and an unknown id all measure against the main window; only the
        // id of an open window changes the reference.
        a.expect_settles("mouse", [&] { return mouse_of(a.main, at); });
        a.expect_settles("mouse:", [&] { return mouse_of(a.main, at); });
        a.expect_settles("mouse:nosuch", [&] { return mouse_of(a.main, at); });
        a.expect_settles("mouse:d", [&] { return mouse_of(d, at); });
    }
    a.quit();
}

TEST(Queries, ScreensIdleBatteryAndClipboardCount) {
    App a;
    a.start_main();
    const MONITORINFO monitor = monitor_of(a.main);
    const RECT m = monitor.rcMonitor, w = monitor.rcWork;
    // The expected text below has x and y as 0 and uses right and bottom as width and height,
    // which holds only for a screen at the origin.
    ASSERT_EQ(m.left, 0);
    ASSERT_EQ(m.top, 0);
    const std::string screens = a.get("screens");
    // Starts after the uid, whose value this test does not know, and is therefore searched for
    // inside the answer instead of being compared with all of it.
    const std::string numbers =
        ",\"x\":0,\"y\":0,\"width\":" + std::to_string(m.right) +
        ",\"height\":" + std::to_string(m.bottom) +
        ",\"visible\":{\"x\":" + std::to_string(w.left) + ",\"y\":" + std::to_string(w.top) +
        ",\"width\":" + std::to_string(w.right - w.left) +
        ",\"height\":" + std::to_string(w.bottom - w.top) +
        "},\"scale\":1.00,\"primary\":true,\"internal\":false,\"pixels\":{\"width\":" +
        std::to_string(m.right) + ",\"height\":" + std::to_string(m.bottom) + ",";
    EXPECT_TRUE(screens.starts_with("[{\"id\":0,\"uid\":")) << screens;
    EXPECT_NE(screens.find(numbers), std::string::npos) << screens << "\n" << numbers;
    EXPECT_TRUE(screens.ends_with("}}]")) << "one screen: " << screens;

    // No input reaches the display meanwhile (it is this program's alone), so the idle time
    // only grows until this test's own input resets it.
    double before = 0;
    // Some idle time has to build up first, or the drop after the input could not be seen: for
    // example 0.25 before, 0.01 after, then growing again.
    ASSERT_TRUE(wait_until([&] { return (before = seconds_of(a.get("idle"))) >= 0.2; }));
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = 1;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
    double after = 0;
    EXPECT_TRUE(wait_until([&] { return (after = seconds_of(a.get("idle"))) < before; }))
        << before << " then " << after;
    double later = 0;
    EXPECT_TRUE(wait_until([&] { return (later = seconds_of(a.get("idle"))) > after; }))
        << after << " then " << later;

    SYSTEM_POWER_STATUS power{};
    ASSERT_TRUE(GetSystemPowerStatus(&power));
    // Bit 0x80 of BatteryFlag means that there is no system battery, the case in which the answer
    // below has to be null.
    ASSERT_TRUE(power.BatteryFlag & 0x80) << "a display with a battery";
    EXPECT_EQ(a.get("battery"), "null");

    // Other programs may change the clipboard at any moment, so the answer is bracketed by two
    // readings: with 7 before and 9 after, 7, 8 and 9 are all accepted.
    const DWORD first = GetClipboardSequenceNumber();
    const std::string count = a.get("clipboard:count");
    const DWORD last = GetClipboardSequenceNumber();
    const std::string head = "{\"changeCount\":";
    ASSERT_TRUE(count.starts_with(head)) << count;
    const unsigned long seen = std::strtoul(count.c_str() + head.size(), nullptr, 10);
    EXPECT_TRUE(seen >= first && seen <= last) << count << " between " << first << " and " << last;
    a.quit();
}

TEST(Queries, FrontmostNamesTheForegroundProgram) {
    App a;
    a.start_without_main();
    const std::wstring copy = scratch_folder("queries") + L"PROBE_COPY.EXE";
    // FALSE lets the copy replace one that already exists.
    ASSERT_TRUE(CopyFileW(probe_exe().c_str(), copy.c_str(), FALSE));
    const struct {
        std::wstring exe;
        std::string name;
    } cases[] = {{probe_exe(), "probe_child"}, {copy, "PROBE_COPY.EXE"}};
    // The two programs differ in how their names are reported: the first without an extension, the
    // copy with its capital .EXE kept.
    for (const auto& c : cases) {
        const std::wstring title = L"front " + widen(c.name);
        Process probe(quoted(c.exe) + L" window " + quoted(title));
        ASSERT_TRUE(probe.started());
        HWND window = probe.wait_window(L"ProbeChildWindow", title.c_str());
        ASSERT_NE(window, nullptr);
        // Launchers of other tests may take the foreground meanwhile: the probe is
        // brought back to the front until the answer names it.
        const std::string want = "{\"name\":\"" + c.name +
                                 "\",\"bundleId\":null,\"pid\":" + std::to_string(probe.pid()) +
                                 "}";
        std::string got;
        EXPECT_TRUE(wait_until([&] {
            SetForegroundWindow(window);
            // The question is asked only while the probe is in front, so `got` stays empty if it
            // never gets there.
            return GetForegroundWindow() == window && (got = a.get("frontmost")) == want;
        })) << got
            << "\nwant: " << want;
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(probe.wait(), 0u);
    }
    a.quit();
}

TEST(Queries, MenuItemsAnywhereOrInOneWindow) {
    App a;
    a.start_main();
    a.open("w1");
    // Both menus go out together. The "c" at the end of an ITEM line makes it checked, and the "d"
    // used further down makes it disabled.
    a.block({"MENUBEGIN@main", "MENU File", "ITEM save\tSave\t\tc", "MENUEND", "MENUBEGIN@w1",
             "MENU File", "ITEM open\tOpen", "MENUEND"});
    constexpr const char* kMainSave =
        R"({"exists":true,"label":"Save","checked":true,"enabled":true})";
    constexpr const char* kAbsent = R"({"exists":false})";
    const struct {
        const char* key;
        const char* answer;
    } first[] = {
        {"item:save", kMainSave},
        {"item@main:save", kMainSave},
        {"item@w1:save", kAbsent},
        {"item@w1:open", R"({"exists":true,"label":"Open","checked":false,"enabled":true})"},
        {"item@nosuch:save", kMainSave}, // no such window: anywhere
        {"item@w1", kAbsent},
        {"item:nothing", kAbsent},
    };
    for (const auto& c : first)
        EXPECT_EQ(a.get(c.key), c.answer) << c.key;

    // Now both windows have an item "save" with different labels and states, which shows whether a
    // key looks in one window or in all.
    a.block({"MENUBEGIN@w1", "MENU File", "ITEM save\tSave copy\t\td", "MENUEND"});
    EXPECT_EQ(a.get("item@w1:save"),
              R"({"exists":true,"label":"Save copy","checked":false,"enabled":false})");
    EXPECT_EQ(a.get("item:save"), kMainSave) << "the first entry for the id";
    a.quit();
}

// PrefixWide: the scale is read by every process the prefix starts meanwhile.
TEST(PrefixWide, QueriedWindowStateFollowsTheScale) {
    // Declared before the App so that the launcher starts under the new scale, and destroyed after
    // it. 144 DPI over the standard 96 gives 1.5.
    DisplayDpi at_150_percent(144);
    App a;
    a.start_main();
    ASSERT_EQ(client_size(a.main).cx, 1050);
    for (const char* op :
         {"WINOP pos 100 120", "WINOP ontop 1", "WINOP level floating", "WINOP clickthrough 1"})
        a.send(op);
    a.send("CHROME \tclose\t\t\t1");
    // Positions are sent in logical pixels: 100 at 150 % puts the left edge at 150.
    ASSERT_TRUE(wait_until([&] { return window_rect(a.main).left == 150; }));
    // Repeats what the commands above asked for, since these flags cannot be read from the window.
    // Unlike a secondary window, the main one keeps the level "floating".
    const KeptFlags main_flags{
        .click_through = true, .level = "floating", .frame = false, .square_corners = true};
    a.expect_settles("win", [&] { return state_of(a.main, 1.5, main_flags); });
    const std::string state = a.get("win");
    for (const char* part : {R"({"x":100,"y":120,)", R"("clickThrough":true,"level":"floating")",
                             R"("squareCorners":true)", R"("scale":1.50})"})
        EXPECT_NE(state.find(part), std::string::npos) << part << "\n" << state;
    // An empty id and "main" name the same window as the plain key. Nothing is sent in between, so
    // the settled answer has to come back unchanged.
    EXPECT_EQ(a.get("win:"), state);
    EXPECT_EQ(a.get("win:main"), state);

    HWND d = a.open("d");
    a.send("WINOP@d spos 0 30 40");
    // 30 logical pixels from the screen's left edge are 45 physical ones; the answer below has to
    // lead back to 30.
    ASSERT_TRUE(wait_until([&] { return window_rect(d).left == 45; }));
    a.expect_settles("win:d", [&] { return state_of(d, 1.5, {}); });
    EXPECT_TRUE(a.get("win:d").starts_with(R"({"x":30,"y":40,"width":600,"height":400,)"));

    const RECT m = monitor_of(a.main).rcMonitor;
    EXPECT_NE(a.get("screens").find(",\"width\":" + num(m.right / 1.5) +
                                    ",\"height\":" + num(m.bottom / 1.5) + ","),
              std::string::npos);
    a.quit();
}

// PrefixWide: the tray window belongs to the whole display.
TEST(PrefixWide, TrayPositionIsNullWhereTheSystemCannotTellIt) {
    App a;
    a.start_main();
    EXPECT_EQ(a.get("traypos"), "null") << "no icon";
    a.block({"TRAYBEGIN", "TRAYEND"});
    HWND tray = nullptr;
    // Waits for the icon itself, so that the second null cannot come from an icon that is not
    // there yet. The check of `tray` matters: with a null parent, FindWindowExW would search the
    // top-level windows instead.
    ASSERT_TRUE(wait_until([&] {
        tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
        return tray && FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr);
    })) << "the icon is shown";
    EXPECT_EQ(a.get("traypos"), "null") << "Shell_NotifyIconGetRect is not implemented";
    a.quit();
}

} // namespace
