// Global hotkeys and keystrokes through the real launcher. Hotkeys belong to
// the display (one Xvfb per build tree), so this test process is the other
// program on it: it holds combinations of its own, presses keys with SendInput
// and owns the window a keystroke types into.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app_with_standin.h"
#include "key_input.h"

using namespace peer;

namespace {

const std::string kOk = "{\"ok\":true}";
const std::string kNeedsOneKey = "needs exactly one known key plus modifiers";
const std::string kRefused = "the system refused it (another app may hold it)";

std::string failure_reply(const std::string& error) {
    return "{\"ok\":false,\"error\":\"" + error + "\"}";
}
std::string failure_line(const std::string& combination, const std::string& error) {
    return "zelkor: hotkey \"" + combination + "\" not registered: " + error + "\n";
}

// Ctrl+Alt and `key`.
std::vector<Key> ctrl_alt(WORD key) {
    return chord({VK_CONTROL, VK_MENU}, key);
}

// Ctrl and Alt down; `held` down three times, as a held key repeats, and up;
// `marker` pressed; Ctrl and Alt up.
std::vector<Key> ctrl_alt_held(WORD held, WORD marker) {
    return {{VK_CONTROL, false}, {VK_MENU, false},  {held, false},   {held, false},
            {held, false},       {held, true},      {marker, false}, {marker, true},
            {VK_MENU, true},     {VK_CONTROL, true}};
}

// A hidden window of the test that registers hotkeys of its own and collects
// the WM_HOTKEY ids that reach it.
struct TestHotkeys {
    zelkor::UniqueWindow window{CreateWindowExW(0, L"STATIC", L"test hotkeys", 0, 0, 0, 0, 0,
                                                HWND_MESSAGE, nullptr, nullptr, nullptr)};
    std::vector<WPARAM> received;
    std::vector<int> registered;

    ~TestHotkeys() {
        for (int id : registered)
            UnregisterHotKey(window.get(), id);
    }
    // The Win32 error of registering Ctrl+Alt+`vk` under `id`, 0 on success.
    DWORD try_register(int id, UINT vk) {
        if (RegisterHotKey(window.get(), id, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, vk)) {
            registered.push_back(id);
            return 0;
        }
        return GetLastError();
    }
    bool wait_received(WPARAM id) {
        return wait_until([&] {
            MSG msg;
            while (PeekMessageW(&msg, window.get(), WM_HOTKEY, WM_HOTKEY, PM_REMOVE))
                received.push_back(msg.wParam);
            return std::find(received.begin(), received.end(), id) != received.end();
        });
    }
};

struct HotkeysApp : AppWithStandin {
    HotkeysApp() : AppWithStandin("hotkeys") {}
    int marks = 0;

    void start_main() {
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start({.title = L"Hotkeys test"}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // Sends `line` and waits for the one reply to its id `id`.
    std::string request(const std::string& line, const std::string& id) {
        const std::size_t from = lines.size();
        send(line);
        std::vector<std::string> replies;
        wait_until(
            [&] { return !(replies = lines.starting_with("GOT " + id + " ", from)).empty(); });
        EXPECT_EQ(replies.size(), 1u) << line << "\n" << lines.text();
        return replies.empty() ? std::string() : replies.front().substr(5 + id.size());
    }
    // Every UI command sent before has been carried out once this reply is
    // back: an HKREG with an empty combination registers nothing.
    void ui_barrier() {
        const std::string id = "mark" + std::to_string(++marks);
        EXPECT_EQ(request("HKREG " + id + " no-such-name\t", id), kOk);
    }
    // The replies and hotkey events since `from`; window state reports that a
    // change of focus may bring are left aside.
    std::vector<std::string> answers(std::size_t from) {
        std::vector<std::string> out;
        for (auto& line : lines.from(from))
            if (line.starts_with("GOT ") || line.starts_with("HOTKEY ")) out.push_back(line);
        return out;
    }
    bool stderr_has(const std::string& text) {
        return wait_until([&] { return launcher->stderr_text().find(text) != std::string::npos; });
    }
};

TEST(Hotkeys, OnePressSendsOneEventUntilTheNameIsUnregistered) {
    HotkeysApp app;
    ASSERT_NO_FATAL_FAILURE(app.start_main());
    TestHotkeys test;

    // The second registration replaces the first: were the first still held,
    // the system would refuse the second.
    EXPECT_EQ(app.request("HKREG r1 launcher\tctrl+alt+k", "r1"), kOk);
    EXPECT_EQ(app.request("HKREG r2 launcher\tctrl+alt+k", "r2"), kOk);
    EXPECT_EQ(app.request("HKREG r3 marker\tCtrl+Alt+M", "r3"), kOk);
    EXPECT_EQ(test.try_register(1, 'K'), ERROR_HOTKEY_ALREADY_REGISTERED)
        << "the launcher holds Ctrl+Alt+K";

    // One press: one HOTKEY, and no second before the marker's.
    std::size_t from = app.lines.size();
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt('K')));
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt('M')));
    ASSERT_TRUE(app.lines.wait_for("HOTKEY marker", from)) << app.lines.text();
    EXPECT_EQ(app.answers(from), (std::vector<std::string>{"HOTKEY launcher", "HOTKEY marker"}));

    // Unregistered, the combination is free for the test, and a press reaches
    // the test's window and sends the launcher nothing.
    app.send("HKUNREG launcher");
    ASSERT_NO_FATAL_FAILURE(app.ui_barrier());
    ASSERT_EQ(test.try_register(2, 'K'), 0u) << "the launcher still holds Ctrl+Alt+K";
    from = app.lines.size();
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt('K')));
    EXPECT_TRUE(test.wait_received(2));
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt('M')));
    ASSERT_TRUE(app.lines.wait_for("HOTKEY marker", from)) << app.lines.text();
    EXPECT_EQ(app.answers(from), std::vector<std::string>{"HOTKEY marker"});
    app.quit();
    EXPECT_EQ(app.launcher->stderr_text().find("not registered"), std::string::npos)
        << app.launcher->stderr_text();
}

// A held combination is one press to a hotkey registered without repeat
// (MOD_NOREPEAT): the launcher's hotkey fires as often as the test's own
// registration with that flag does on this system.
TEST(Hotkeys, AHeldCombinationFiresLikeANoRepeatHotkey) {
    HotkeysApp app;
    ASSERT_NO_FATAL_FAILURE(app.start_main());
    TestHotkeys test;

    ASSERT_EQ(test.try_register(1, 'J'), 0u);
    ASSERT_EQ(test.try_register(2, 'L'), 0u);
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt_held('J', 'L')));
    ASSERT_TRUE(test.wait_received(2));
    const auto own = std::count(test.received.begin(), test.received.end(), WPARAM{1});

    EXPECT_EQ(app.request("HKREG r1 launcher\tctrl+alt+k", "r1"), kOk);
    EXPECT_EQ(app.request("HKREG r2 marker\tctrl+alt+m", "r2"), kOk);
    const std::size_t from = app.lines.size();
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt_held('K', 'M')));
    ASSERT_TRUE(app.lines.wait_for("HOTKEY marker", from)) << app.lines.text();
    const auto launcher = app.lines.count("HOTKEY launcher", from);
    EXPECT_EQ(launcher, static_cast<std::size_t>(own)) << app.lines.text();
    // Windows fires once; Wine 8 ignores the flag and fires for every key-down.
    std::printf("a held no-repeat hotkey fired %d time(s) on this system\n", static_cast<int>(own));
    app.quit();
}

TEST(Hotkeys, RefusedRegistrationsAnswerTheirErrorAndPrintIt) {
    HotkeysApp app;
    ASSERT_NO_FATAL_FAILURE(app.start_main());
    TestHotkeys test;
    ASSERT_EQ(test.try_register(1, 'H'), 0u);

    struct Case {
        std::string combination;
        std::string error;
    };
    const Case cases[] = {
        {"a+b", kNeedsOneKey},
        {"ctrl+", kNeedsOneKey},
        {"ctrl+nokey", kNeedsOneKey},
        {"ctrl+alt+h", kRefused}, // the test holds it
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combination);
        const std::string id = "e" + std::to_string(++n);
        EXPECT_EQ(app.request("HKREG " + id + " name" + id + "\t" + c.combination, id),
                  failure_reply(c.error));
        EXPECT_TRUE(app.stderr_has(failure_line(c.combination, c.error)))
            << app.launcher->stderr_text();
    }
    // The test's registration is untouched: its press still reaches it.
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt('H')));
    EXPECT_TRUE(test.wait_received(1));
    app.quit();
}

TEST(Hotkeys, UnknownNamesAndMissingReplyIdsAnswerNothing) {
    HotkeysApp app;
    ASSERT_NO_FATAL_FAILURE(app.start_main());
    TestHotkeys test;

    std::size_t from = app.lines.size();
    app.send("HKUNREG nobody");
    app.send("HKREG  quiet\tctrl+alt+q"); // an empty reply id
    ASSERT_NO_FATAL_FAILURE(app.ui_barrier());
    EXPECT_EQ(app.answers(from), std::vector<std::string>{"GOT mark1 " + kOk});
    // Unanswered, but registered all the same.
    EXPECT_EQ(test.try_register(1, 'Q'), ERROR_HOTKEY_ALREADY_REGISTERED);
    from = app.lines.size();
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt('Q')));
    EXPECT_TRUE(app.lines.wait_for("HOTKEY quiet", from)) << app.lines.text();
    app.quit();
}

TEST(Hotkeys, TheHostWindowOwnsHotkeysWithoutAMainWindow) {
    LaunchedApp app("hotkeys-host");
    ASSERT_NO_FATAL_FAILURE(app.start({.title = L"Hotkeys host", .main_window = false}));
    app.collect_wire();
    ASSERT_NO_FATAL_FAILURE(app.wait_started_light());
    app.send("HKREG h1 host\tctrl+alt+n");
    ASSERT_TRUE(app.lines.wait_for("GOT h1 " + kOk)) << app.lines.text();
    const HWND host = app.launcher->find_window(L"ZelkorHost", L"Hotkeys host");
    ASSERT_NE(host, nullptr);
    const std::size_t from = app.lines.size();
    ASSERT_NO_FATAL_FAILURE(press(ctrl_alt('N')));
    EXPECT_TRUE(app.lines.wait_for("HOTKEY host", from)) << app.lines.text();
    app.quit();
}

// A top-level window of the test with an edit control, which records the key
// presses that reach the edit.
class TypingTarget {
  public:
    TypingTarget() {
        frame_.reset(CreateWindowExW(0, L"STATIC", L"typing target",
                                     WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 120, nullptr,
                                     nullptr, nullptr, nullptr));
        edit_.reset(CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10,
                                    260, 24, frame_.get(), nullptr, nullptr, nullptr));
    }
    bool valid() const { return frame_ && edit_; }

    // In front with the edit focused.
    bool focus() {
        SetForegroundWindow(frame_.get());
        SetFocus(edit_.get());
        return pump(
            [&] { return GetForegroundWindow() == frame_.get() && GetFocus() == edit_.get(); });
    }
    // Runs the test thread's messages, noting the key-downs the edit gets,
    // until `done` holds.
    bool pump(const std::function<bool()>& done) {
        return wait_until([&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.hwnd == edit_.get() && msg.message == WM_KEYDOWN)
                    key_downs.push_back(static_cast<WORD>(msg.wParam));
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            return done();
        });
    }
    std::wstring text() const {
        std::wstring text(GetWindowTextLengthW(edit_.get()) + 1, L'\0');
        text.resize(GetWindowTextW(edit_.get(), text.data(), static_cast<int>(text.size())));
        return text;
    }
    // Puts `text` on the clipboard, the frame as its owner.
    bool set_clipboard(const std::wstring& text) {
        if (!wait_until([&] { return OpenClipboard(frame_.get()) != FALSE; })) return false;
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        const bool ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
        return ok;
    }

    std::vector<WORD> key_downs;

  private:
    zelkor::UniqueWindow frame_;
    zelkor::UniqueWindow edit_;
};

TEST(Keystroke, TypesIntoTheFocusedWindowOrAnswersFalse) {
    HotkeysApp app;
    ASSERT_NO_FATAL_FAILURE(app.start_main());
    TypingTarget target;
    ASSERT_TRUE(target.valid());
    const std::wstring pasted = L"pasted by keystroke";
    ASSERT_TRUE(target.set_clipboard(pasted));
    ASSERT_TRUE(target.focus()) << "the test window never had the focus";

    std::size_t from = app.lines.size();
    app.send("KEYSTROKE k1 ctrl+v");
    EXPECT_TRUE(target.pump([&] {
        return app.lines.count("GOT k1 {\"ok\":true,\"trusted\":true}", from) == 1 &&
               target.text() == pasted;
    })) << app.lines.text()
        << "edit text: " << narrow(target.text());
    EXPECT_EQ(target.key_downs, (std::vector<WORD>{VK_CONTROL, 'V'}));

    // An unknown key types nothing: the next keystroke's keys are the first
    // the window gets.
    target.key_downs.clear();
    from = app.lines.size();
    app.send("KEYSTROKE k2 ctrl+nokey");
    app.send("KEYSTROKE k3 end");
    EXPECT_TRUE(target.pump([&] {
        return app.lines.count("GOT k3 {\"ok\":true,\"trusted\":true}", from) == 1 &&
               !target.key_downs.empty();
    })) << app.lines.text();
    EXPECT_EQ(app.answers(from),
              (std::vector<std::string>{"GOT k2 {\"ok\":false,\"trusted\":true}",
                                        "GOT k3 {\"ok\":true,\"trusted\":true}"}));
    EXPECT_EQ(target.key_downs, std::vector<WORD>{VK_END});
    EXPECT_EQ(target.text(), pasted);
    app.quit();
}

} // namespace
