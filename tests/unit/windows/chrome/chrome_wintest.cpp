// The chrome area on real windows in this process: CHROME's style bits, flags
// and the menu-bar seam, and DRAGWIN/RESIZEWIN against Wine's own move and
// size loop, driven by SendInput from a helper thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/installed_areas.h"
#include "tests/support/message_pump.h"
#include "tests/support/mouse_input.h"
#include "tests/support/prefix_settings.h"
#include "tests/support/test_window.h"
#include "windows/window_procs.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"

namespace {

using namespace zelkor;
using windows::Record;
using windows::registry;

host::Context& test_context() {
    return test_support::installed_areas();
}

// Cuts `line` as the reader does and runs its handler here.
void run_line(const std::string& line) {
    auto args = wire::match_command(line, wire::MenuBuilder{});
    ASSERT_TRUE(args) << line;
    const auto& handler = wire::ui_handler_of(args->id);
    ASSERT_TRUE(handler) << line;
    handler(*args);
}

// A registered window of the secondary procedure.
struct ChromeWindow : test_support::TestWindow {
    // Only the drag tests show theirs: under Wine, hiding or destroying a
    // shown window waits on the X server for a while.
    explicit ChromeWindow(std::string record_id, DWORD style = WS_OVERLAPPEDWINDOW,
                          bool shown = false)
        : TestWindow({.class_name = L"ZelkorChromeTest",
                      .procedure = &windows::secondary_window_proc,
                      .caption = L"chrome",
                      .style = style | (shown ? WS_VISIBLE : 0),
                      .left = kLeft,
                      .top = kTop,
                      .width = kWidth,
                      .height = kHeight},
                     std::move(record_id)) {}
    static constexpr int kLeft = 200, kTop = 150, kWidth = 400, kHeight = 300;
    void place_again() const {
        SetWindowPos(window, nullptr, kLeft, kTop, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    DWORD style() const { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
};

// Every menu_bar_changed raised while it lives (the seam keeps its
// subscribers, so one recorder serves every test).
struct MenuBarEvents {
    std::vector<std::pair<std::string, HWND>> seen;
    static MenuBarEvents& get() {
        static MenuBarEvents* events = [] {
            auto* created = new MenuBarEvents;
            test_context().seams.on_menu_bar_changed([created](const std::string& id, HWND window) {
                created->seen.emplace_back(id, window);
            });
            return created;
        }();
        return *events;
    }
};

TEST(ChromeCommand, MenuFieldChangesOnlyTheFlagAndRaisesTheSeam) {
    auto& events = MenuBarEvents::get();
    ChromeWindow w("chrome-menu");
    const DWORD style = w.style();
    const SIZE client = w.client();
    events.seen.clear();

    run_line("CHROME@chrome-menu \t\t\t\t\t\t0");
    EXPECT_FALSE(w.record().menu_bar_shown);
    EXPECT_EQ(w.style(), style);
    EXPECT_EQ(w.client().cx, client.cx);
    EXPECT_EQ(w.client().cy, client.cy);
    EXPECT_FALSE(w.record().transparent);
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].first, "chrome-menu");
    EXPECT_EQ(events.seen[0].second, w.window);

    run_line("CHROME@chrome-menu \t\t\t\t\t\t1");
    EXPECT_TRUE(w.record().menu_bar_shown);
    EXPECT_EQ(events.seen.size(), 2u);
}

TEST(ChromeCommand, OnlyFrameMenuCornersAndTransparencyReattachTheMenu) {
    auto& events = MenuBarEvents::get();
    const struct {
        const char* fields;
        bool raised;
    } cases[] = {
        {"0", true},        {"\t\t\t\t\t\t0", true}, {"\t\t\t\t1", true},    {"\t\t1", true},
        {"\tclose", false}, {"\t\t\tnone", false},   {"\t\t\t\t\tx", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        ChromeWindow w("chrome-reattach");
        events.seen.clear();
        run_line(std::string("CHROME@chrome-reattach ") + c.fields);
        EXPECT_EQ(events.seen.size(), c.raised ? 1u : 0u);
    }
    events.seen.clear();
    run_line("CHROME@nobody 0\t\t\t\t\t\t0");
    EXPECT_TRUE(events.seen.empty()) << "a window that does not exist got a menu event";
}

TEST(ChromeCommand, StyleBitsFollowTheFieldsAndKeepTheClientSize) {
    constexpr DWORD kButtons = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const struct {
        const char* fields;
        DWORD mask;
        DWORD expected;
    } cases[] = {
        {"\tclose", kButtons, WS_SYSMENU},
        {"\tnone", kButtons, 0},
        {"\tminimize", kButtons, WS_SYSMENU | WS_MINIMIZEBOX},
        {"\tmaximize,close", kButtons, WS_SYSMENU | WS_MAXIMIZEBOX},
        {"0", WS_CAPTION, 0},
        {"\t\t\t\t1", WS_CAPTION, 0},
        {"\t\t\t\t0", WS_CAPTION, WS_CAPTION},
        {"yes", WS_CAPTION, WS_CAPTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        ChromeWindow w("chrome-style", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX);
        const SIZE client = w.client();
        run_line(std::string("CHROME@chrome-style ") + c.fields);
        EXPECT_EQ(w.style() & c.mask, c.expected) << std::hex << w.style();
        EXPECT_TRUE(w.style() & WS_THICKFRAME);
        EXPECT_EQ(w.client().cx, client.cx);
        EXPECT_EQ(w.client().cy, client.cy);
    }
}

// The main window's flags, on a plain window standing in as the main window.
TEST(ChromeCommand, MainWindowKeepsFramelessAndSquareCornerFlags) {
    auto saved = registry().extract("main");
    const struct {
        const char* fields;
        bool frameless, square, transparent, menu;
    } cases[] = {
        {"\t\t\t\t1", true, true, false, true},
        {"0", true, false, false, true},
        {"1\t\t1\t\t\t\t0", false, false, true, false},
        {"\t\t\t\t0", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        ChromeWindow w("chrome-main-stand-in");
        Record stand_in;
        stand_in.window = w.window;
        stand_in.main.emplace();
        ASSERT_TRUE(registry().insert("main", std::move(stand_in)));
        run_line(std::string("CHROME ") + c.fields);
        const Record& main = *registry().find("main");
        EXPECT_EQ(main.frameless, c.frameless);
        EXPECT_EQ(main.main->square_corners, c.square);
        EXPECT_EQ(main.transparent, c.transparent);
        EXPECT_EQ(main.menu_bar_shown, c.menu);
        EXPECT_TRUE(w.record().menu_bar_shown) << "the record is not the main window's";
        registry().extract("main");
    }
    if (saved) registry().insert("main", std::move(saved.mapped()));
}

// Wine's loop, like Windows', runs inside WM_NCLBUTTONDOWN's SendMessageW.
// While the handler runs on this thread, the driver waits for the loop to
// begin, moves the cursor by `delta` until the window has followed
// (`followed`), and lets the button go. Under load the display may hand the
// loop an older pointer position after the move, or the loop may miss a
// release, so both are sent again until they took effect: the loop's outcome
// never depends on timing.
class LoopDriver {
  public:
    LoopDriver(
        POINT delta, std::function<bool()> followed,
        std::function<void()> release = [] { peer::left_button(false); })
        : thread_(GetCurrentThreadId()), delta_(delta), followed_(std::move(followed)),
          release_(std::move(release)) {
        worker_ = std::thread([this] { drive(); });
    }
    ~LoopDriver() { finish(); }
    // The handler has returned.
    void finish() {
        done_ = true;
        if (worker_.joinable()) worker_.join();
    }
    bool loop_seen() const { return loop_seen_; }

  private:
    void drive() {
        const bool began =
            peer::wait_until([&] { return done_.load() || peer::in_move_size_loop(thread_); });
        if (done_) return;
        if (began) {
            loop_seen_ = true;
            POINT at{};
            GetCursorPos(&at);
            const POINT target{at.x + delta_.x, at.y + delta_.y};
            for (int tries = 0; tries < 10; ++tries) {
                peer::move_cursor({target.x - 1, target.y});
                peer::move_cursor(target);
                if (peer::wait_until(followed_, std::chrono::seconds(3))) break;
            }
        }
        do
            release_();
        while (!peer::wait_until([&] { return done_.load(); }, std::chrono::seconds(2)));
    }

    DWORD thread_;
    POINT delta_;
    std::function<bool()> followed_;
    std::function<void()> release_;
    std::atomic<bool> done_{false};
    std::atomic<bool> loop_seen_{false};
    std::thread worker_;
};

// Full-window dragging for a scope (Wine's default draws only a frame and
// moves the window at the end), so the window shows where the loop is.
class FullWindowDrag {
  public:
    FullWindowDrag() {
        SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &old_, 0);
        SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    }
    ~FullWindowDrag() { SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, old_, nullptr, 0); }
    FullWindowDrag(const FullWindowDrag&) = delete;
    FullWindowDrag& operator=(const FullWindowDrag&) = delete;

  private:
    BOOL old_ = FALSE;
};

// Runs `line` from a message taken off this thread's queue after the press,
// as the launcher runs every command: Wine's loop starts from the position of
// the last message taken (GetMessagePos), not from WM_NCLBUTTONDOWN's point.
void run_line_from_message(const std::string& line) {
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    run_line(line);
}

void drain_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

TEST(ChromeDrag, SizeAndMoveStartOnlyWithTheButtonDownAndAResizableFrame) {
    constexpr POINT kDelta{40, 30};
    const struct {
        const char* command; // "%s" is the window id
        bool resizable;
        bool press;
        bool loop;
        // Expected change of left, top, right, bottom.
        LONG dl, dt, dr, db;
    } cases[] = {
        {"RESIZEWIN@%s se", true, true, true, 0, 0, kDelta.x, kDelta.y},
        {"RESIZEWIN@%s x", true, true, true, 0, 0, kDelta.x, kDelta.y},
        {"RESIZEWIN@%s n", true, true, true, 0, kDelta.y, 0, 0},
        {"RESIZEWIN@%s w", true, true, true, kDelta.x, 0, 0, 0},
        {"DRAGWIN@%s", true, true, true, kDelta.x, kDelta.y, kDelta.x, kDelta.y},
        {"DRAGWIN@%s", false, true, true, kDelta.x, kDelta.y, kDelta.x, kDelta.y},
        {"DRAGWIN@%s", true, false, false, 0, 0, 0, 0},
        {"RESIZEWIN@%s se", true, false, false, 0, 0, 0, 0},
        {"RESIZEWIN@%s se", false, true, false, 0, 0, 0, 0},
    };
    const FullWindowDrag full_drag;
    // Two shown windows for every case: showing and destroying are slow under Wine.
    const ChromeWindow resizable("chrome-drag", WS_OVERLAPPEDWINDOW, true);
    const ChromeWindow fixed("chrome-fixed", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.resizable ? " resizable" : " fixed") +
                     (c.press ? " pressed" : " released"));
        const ChromeWindow& w = c.resizable ? resizable : fixed;
        w.place_again();
        const RECT before = w.rect();
        const POINT start{before.right - 20, before.bottom - 20};
        peer::move_cursor(start);
        ASSERT_TRUE(peer::wait_until([&] { return peer::cursor_at(start); }))
            << "the cursor did not reach the window";
        if (c.press) peer::left_button(true);
        ASSERT_TRUE(peer::wait_until([&] { return peer::left_button_down() == c.press; }));

        char line[64];
        std::snprintf(line, sizeof line, c.command, w.id.c_str());
        {
            const auto followed = [&] {
                const RECT now = w.rect();
                return now.left - before.left == c.dl && now.top - before.top == c.dt &&
                       now.right - before.right == c.dr && now.bottom - before.bottom == c.db;
            };
            LoopDriver driver(kDelta, followed);
            run_line_from_message(line);
            driver.finish();
            EXPECT_EQ(driver.loop_seen(), c.loop);
        }
        if (peer::left_button_down()) peer::left_button(false);
        ASSERT_TRUE(peer::wait_until([] { return !peer::left_button_down(); }));
        drain_messages();

        const RECT after = w.rect();
        EXPECT_EQ(after.left - before.left, c.dl);
        EXPECT_EQ(after.top - before.top, c.dt);
        EXPECT_EQ(after.right - before.right, c.dr);
        EXPECT_EQ(after.bottom - before.bottom, c.db);
    }
}

// PrefixWide: every process of the prefix reads the swapped buttons. With
// them, the primary button is the physical right one: it moves the window, and
// the physical left one, now the secondary button, does not.
TEST(PrefixWideChromeDrag, WithSwappedButtonsThePrimaryButtonMoves) {
    constexpr POINT kDelta{40, 30};
    const struct {
        const char* button;
        bool right; // the physical button held
        bool loop;
    } cases[] = {
        {"physical right (primary)", true, true},
        {"physical left (secondary)", false, false},
    };
    const peer::SwappedButtons swapped;
    ASSERT_TRUE(peer::buttons_swapped());
    const FullWindowDrag full_drag;
    const ChromeWindow w("chrome-swapped", WS_OVERLAPPEDWINDOW, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        w.place_again();
        const RECT before = w.rect();
        const POINT start{before.left + 100, before.top + 50};
        peer::move_cursor(start);
        ASSERT_TRUE(peer::wait_until([&] { return peer::cursor_at(start); }));
        peer::physical_button(c.right, true);
        ASSERT_TRUE(peer::wait_until([&] { return peer::physical_button_down(c.right); }));
        const LONG moved = c.loop ? 1 : 0;
        {
            const auto followed = [&] {
                const RECT now = w.rect();
                return now.left - before.left == kDelta.x * moved &&
                       now.top - before.top == kDelta.y * moved;
            };
            // Wine does not swap injected buttons for its own loop, which ends on
            // the physical left button's release; Windows ends it on the primary's.
            LoopDriver driver(kDelta, followed, [] {
                peer::physical_button(true, false);
                peer::physical_button(false, false);
            });
            run_line_from_message("DRAGWIN@" + w.id);
            driver.finish();
            EXPECT_EQ(driver.loop_seen(), c.loop);
        }
        if (peer::physical_button_down(c.right)) peer::physical_button(c.right, false);
        ASSERT_TRUE(peer::wait_until([&] { return !peer::physical_button_down(c.right); }));
        drain_messages();
        const RECT after = w.rect();
        EXPECT_EQ(after.left - before.left, kDelta.x * moved);
        EXPECT_EQ(after.top - before.top, kDelta.y * moved);
    }
}

} // namespace
