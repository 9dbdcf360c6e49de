// Drag and drop through the real launcher with the debug switch on, so its
// traces reach standard error. Drop in: page messages injected through the
// stand-in, and OLE drags the test runs from a window of its own onto the
// launcher's main window. Drag out: DRAGOUT while the test holds the mouse
// button over its own window, the drag then moved onto a test window that is
// an OLE drop target. The mouse is moved with SendInput; moves and releases
// are sent again until they took effect, since under load the display may
// hand a drag loop an older position or miss a release.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_with_standin.h"
#include "common/com_ptr.h"
#include "message_pump.h"
#include "mouse_input.h"
#include "ole_data.h"
#include "window_probe.h"

using namespace peer;
using namespace peer::standin;
using namespace std::chrono_literals;
using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

namespace {

// No window manager places the windows: the launcher's main window on the
// right, the test's own on the left, clear of Wine's tray window at the top.
constexpr RECT kMainAt{600, 120, 1200, 520};
constexpr RECT kPressAt{40, 120, 300, 300};
constexpr RECT kTargetAt{40, 380, 300, 560};

POINT centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string wire_escaped(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// A CF_HDROP block written out by hand: DROPFILES with wide names.
std::vector<std::uint8_t> hdrop_bytes(const std::vector<std::wstring>& paths) {
    std::vector<std::uint8_t> bytes(20, 0);
    bytes[0] = 20; // pFiles
    bytes[16] = 1; // fWide
    for (const std::wstring& path : paths)
        for (const wchar_t c : path + L'\0') {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xff));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The test's drags end as a user's do: Esc cancels, letting go drops.
class ButtonSource final : public com_object<ButtonSource, IDropSource> {
  public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return left_button_down() ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// A test window that is an OLE drop target: it records what enters and the
// paths of every drop.
class RecordingTarget final : public com_object<RecordingTarget, IDropTarget> {
  public:
    std::atomic<int> enters{0};
    std::vector<std::vector<std::string>> drops; // this thread only

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        ++enters;
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        accept_ = data && data->QueryGetData(&format) == S_OK ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        *effect = accept_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = accept_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_NONE;
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (!data || FAILED(data->GetData(&format, &medium))) {
            drops.push_back({"<GetData failed>"});
            return S_OK;
        }
        drops.push_back(hdrop_paths(medium.hGlobal));
        ReleaseStgMedium(&medium);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }

  private:
    DWORD accept_ = DROPEFFECT_NONE;
};

// A visible top-level window of this thread that counts the presses it gets.
class TestWindow {
  public:
    explicit TestWindow(const RECT& at) {
        static const ATOM kClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = L"ZelkorDragDropTestWindow";
            return RegisterClassW(&wc);
        }();
        window_ =
            CreateWindowExW(WS_EX_TOPMOST, MAKEINTATOM(kClass), L"drag test", WS_POPUP | WS_VISIBLE,
                            at.left, at.top, at.right - at.left, at.bottom - at.top, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TestWindow() {
        if (window_) DestroyWindow(window_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND get() const { return window_; }
    std::atomic<int> presses{0};

  private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_LBUTTONDOWN)
            if (auto* self =
                    reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                ++self->presses;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    HWND window_ = nullptr;
};

class OleThread {
  public:
    OleThread() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
    ~OleThread() {
        if (ok_) OleUninitialize();
    }
    OleThread(const OleThread&) = delete;
    OleThread& operator=(const OleThread&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

void send_key(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

// Lets go of the mouse button and Esc however a test ends.
struct InputReleased {
    InputReleased() { release(); }
    ~InputReleased() { release(); }
    static void release() {
        send_key(VK_ESCAPE, false);
        left_button(false);
    }
};

struct DropApp : AppWithStandin {
    DropApp() : AppWithStandin("dragdrop") {}
    HWND main = nullptr;

    void start() {
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.title = L"Drop test", .size = L"600x400", .env = {{"ZELKOR_LAUNCHER_DEBUG", "1"}}}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
        main = launcher->find_window(nullptr, L"Drop test");
        ASSERT_NE(main, nullptr);
        SetWindowPos(main, nullptr, kMainAt.left, kMainAt.top, kMainAt.right - kMainAt.left,
                     kMainAt.bottom - kMainAt.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(wait_until([&] {
            const RECT now = window_rect(main);
            return EqualRect(&now, &kMainAt) != FALSE;
        })) << "the main window did not move";
    }

    std::string stderr_text() const { return launcher->stderr_text(); }
    bool traced(const std::string& text) const {
        return stderr_text().find("dragdbg: " + text + "\n") != std::string::npos;
    }
    std::size_t trace_count(const std::string& text) const {
        const std::string needle = "dragdbg: " + text;
        const std::string all = stderr_text();
        std::size_t count = 0;
        for (std::size_t at = all.find(needle); at != std::string::npos;
             at = all.find(needle, at + 1))
            ++count;
        return count;
    }

    // The first DROP line from `mark` on, waiting for one.
    std::string next_drop(std::size_t mark) {
        std::vector<std::string> drops;
        wait_until([&] { return !(drops = lines.starting_with("DROP ", mark)).empty(); });
        return drops.empty() ? std::string("<no DROP>") : drops.front();
    }
    // A page message that must come out as DROP, showing that the lines
    // injected before it sent nothing.
    void expect_next_drop_is_marker(std::size_t mark, const std::string& view = "w1") {
        ASSERT_TRUE(control.inject(
            {view, "message", "https://app.test/", "zelkor-drop", "C:\\marker.txt"}));
        EXPECT_EQ(next_drop(mark), R"(DROP ["C:\\marker.txt"])") << lines.text() << stderr_text();
    }
};

TEST(DropIn, APageMessageWithFilesIsOneDropEventInEveryWindow) {
    DropApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());

    std::size_t mark = app.lines.size();
    ASSERT_TRUE(app.control.inject({"w1", "message", "https://app.test/", "zelkor-drop",
                                    "C:\\drop\\a b.txt", "C:\\x\"y.txt"}));
    const std::string both = R"(DROP ["C:\\drop\\a b.txt","C:\\x\"y.txt"])";
    EXPECT_EQ(app.next_drop(mark), both) << app.lines.text();
    EXPECT_EQ(app.lines.count(both, mark), 1u);
    EXPECT_TRUE(app.traced(R"(drop-in: ["C:\\drop\\a b.txt","C:\\x\"y.txt"])"))
        << app.stderr_text();

    struct Ignored {
        const char* name;
        std::vector<std::string> injected;
    };
    const Ignored ignored[] = {
        {"another text", {"w1", "message", "https://app.test/", "zelkor-drops", "C:\\a.txt"}},
        {"a text in other case",
         {"w1", "message", "https://app.test/", "Zelkor-drop", "C:\\a.txt"}},
        {"no files", {"w1", "message", "https://app.test/", "zelkor-drop"}},
        {"JSON, not a string", {"w1", "message-json", "https://app.test/", "\"zelkor-drop\""}},
    };
    mark = app.lines.size();
    for (const Ignored& c : ignored)
        ASSERT_TRUE(app.control.inject(c.injected)) << c.name;
    ASSERT_NO_FATAL_FAILURE(app.expect_next_drop_is_marker(mark));
    EXPECT_TRUE(app.traced("drop-in: []")) << app.stderr_text();
    EXPECT_TRUE(app.lines.containing("CALL", mark).empty()) << app.lines.text();

    // A secondary window's page has the handler too.
    app.send("WINOPEN side");
    ASSERT_TRUE(app.log.wait_count({"w2", "add_WebMessageReceived"}, 2).size() >= 2)
        << app.log.text();
    mark = app.lines.size();
    ASSERT_TRUE(app.control.inject(
        {"w2", "message", "https://app.test/side", "zelkor-drop", "D:\\side.png"}));
    EXPECT_EQ(app.next_drop(mark), R"(DROP ["D:\\side.png"])") << app.lines.text();
}

TEST(DropIn, WithoutTheFilesInterfaceOnlyATraceIsLeft) {
    DropApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    std::size_t from = app.log.size();
    ASSERT_TRUE(
        app.control.inject({"standin", "set-env", "ZELKOR_STANDIN_MESSAGE_ARGS_VERSION", "1"}));
    ASSERT_TRUE(app.log.wait_for({"standin", "env-set"}, kPatience, from));

    const std::size_t mark = app.lines.size();
    ASSERT_TRUE(app.control.inject(
        {"w1", "message", "https://app.test/", "zelkor-drop", "C:\\a.txt", "C:\\b.txt"}));
    ASSERT_TRUE(wait_until([&] {
        return app.traced("drop-in: Args2 unavailable (runtime too old)");
    })) << app.stderr_text();

    from = app.log.size();
    ASSERT_TRUE(app.control.inject({"standin", "set-env", "ZELKOR_STANDIN_MESSAGE_ARGS_VERSION"}));
    ASSERT_TRUE(app.log.wait_for({"standin", "env-set"}, kPatience, from));
    ASSERT_NO_FATAL_FAILURE(app.expect_next_drop_is_marker(mark));
    EXPECT_EQ(app.trace_count("drop-in: Args2 unavailable"), 1u);
}

// Presses the left button over the middle of `window` (one of this thread's)
// and waits until the window has seen the press.
bool press_over(const TestWindow& window) {
    RECT at{};
    GetWindowRect(window.get(), &at);
    const POINT start = centre(at);
    move_cursor(start);
    if (!wait_until([&] { return cursor_at(start); })) return false;
    SetForegroundWindow(window.get());
    const int presses = window.presses;
    left_button(true);
    return pump_until([&] { return window.presses > presses; });
}

struct DragResult {
    HRESULT hr = E_FAIL;
    DWORD effect = 0xFFFF;
};

// Presses the button over `press` (a window of this thread, as OLE wants),
// runs this thread's drag of `data` and moves it onto the launcher's main
// window, where it lets go once `entered` holds.
DragResult drag_onto_main(const TestWindow& press, IDataObject* data,
                          const std::function<bool()>& entered) {
    DragResult result;
    if (!press_over(press)) {
        ADD_FAILURE() << "the test window never saw the press";
        return result;
    }
    std::atomic<bool> done{false};
    std::thread mover([&] {
        const POINT over = centre(kMainAt);
        for (int tries = 0; tries < 10 && !entered(); ++tries) {
            move_cursor({over.x - 1 - tries, over.y});
            move_cursor({over.x + tries, over.y});
            wait_until(entered, 3s);
        }
        for (int tries = 0; tries < 10 && !done; ++tries) {
            left_button(false);
            wait_until([&] { return done.load(); }, 2s);
        }
    });
    const auto source = make_com<ButtonSource>();
    result.hr = DoDragDrop(data, source.get(), DROPEFFECT_COPY, &result.effect);
    done = true;
    mover.join();
    return result;
}

TEST(DropIn, AnOleDragOntoTheMainWindowDropsFilesAndRefusesText) {
    const InputReleased released;
    const OleThread ole;
    ASSERT_TRUE(ole.ok());
    DropApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    const TestWindow press(kPressAt);
    ASSERT_NE(press.get(), nullptr);

    std::size_t mark = app.lines.size();
    const auto files = make_com<OneFormatData>(
        CF_HDROP, hdrop_bytes({L"C:\\drop\\one.txt", L"C:\\drop\\two \"2\".txt"}));
    const DragResult dropped = drag_onto_main(
        press, files.get(), [&] { return app.traced("DropTarget::DragEnter, files=yes"); });
    EXPECT_EQ(dropped.hr, DRAGDROP_S_DROP) << app.stderr_text();
    EXPECT_EQ(dropped.effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(app.next_drop(mark), R"(DROP ["C:\\drop\\one.txt","C:\\drop\\two \"2\".txt"])")
        << app.lines.text() << app.stderr_text();

    mark = app.lines.size();
    const std::wstring text = L"just text";
    std::vector<std::uint8_t> text_bytes(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                         reinterpret_cast<const std::uint8_t*>(text.c_str()) +
                                             (text.size() + 1) * sizeof(wchar_t));
    const auto words = make_com<OneFormatData>(CF_UNICODETEXT, std::move(text_bytes));
    const DragResult refused = drag_onto_main(
        press, words.get(), [&] { return app.traced("DropTarget::DragEnter, files=no"); });
    EXPECT_TRUE(app.traced("DropTarget::DragEnter, files=no")) << app.stderr_text();
    EXPECT_EQ(refused.effect, static_cast<DWORD>(DROPEFFECT_NONE)) << std::hex << refused.hr;
    ASSERT_NO_FATAL_FAILURE(app.expect_next_drop_is_marker(mark));
}

// The drag-out tests: the button pressed over `press`, the launcher's drag
// thread started with DRAGOUT, `target` the test's drop target window.
struct DragOutScene {
    DropApp app;
    TestWindow press{kPressAt};
    TestWindow target_window{kTargetAt};
    com_ptr<RecordingTarget> target = make_com<RecordingTarget>();
    bool registered = false;

    ~DragOutScene() {
        if (registered) RevokeDragDrop(target_window.get());
    }

    void start() {
        ASSERT_NO_FATAL_FAILURE(app.start());
        ASSERT_NE(press.get(), nullptr);
        ASSERT_NE(target_window.get(), nullptr);
        ASSERT_EQ(RegisterDragDrop(target_window.get(), target.get()), S_OK);
        registered = true;
    }
    void hold_button_over_press() {
        ASSERT_TRUE(press_over(press)) << "the test window never saw the press";
    }
    // Waits for a trace while this thread serves the drop target's calls.
    bool wait_trace(const std::string& text, Duration limit = kPatience) {
        return pump_until([&] { return app.traced(text); }, limit);
    }
    bool wait_returned(Duration limit = kPatience) {
        return pump_until([&] { return app.trace_count("DoDragDrop: returned") > 0; }, limit);
    }
    void move_onto_target() {
        const POINT over = centre(kTargetAt);
        for (int tries = 0; tries < 10 && target->enters == 0; ++tries) {
            move_cursor({over.x - 1 - tries, over.y});
            move_cursor({over.x + tries, over.y});
            pump_until([&] { return target->enters > 0; }, 3s);
        }
        ASSERT_GT(target->enters, 0) << "the drag never entered the test's window\n"
                                     << app.stderr_text();
    }
    void release_button() {
        for (int tries = 0; tries < 10; ++tries) {
            left_button(false);
            if (wait_returned(2s)) return;
        }
        ADD_FAILURE() << "the drag did not end\n" << app.stderr_text();
    }
};

const std::vector<std::string> kOutPaths = {"C:\\out\\one.txt", "C:\\out\\two \"2\".txt"};

std::string dragout_line() {
    std::string line = "DRAGOUT x";
    for (const std::string& path : kOutPaths)
        line += "\t" + wire_escaped(path);
    return line + "\t";
}

// Each drag-out test runs on an OLE thread of its own making, with the
// mouse button and Esc let go however it ends.
class DragOut : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ole_.ok());
        ASSERT_NO_FATAL_FAILURE(scene.start());
    }
    // The button held over the test's window, then DRAGOUT, until the drag loop runs.
    void start_held_drag() {
        ASSERT_NO_FATAL_FAILURE(scene.hold_button_over_press());
        scene.app.send(dragout_line());
        ASSERT_TRUE(scene.wait_trace("QueryContinueDrag: first call (loop is alive)"))
            << scene.app.stderr_text();
    }

    const InputReleased released_;
    const OleThread ole_;
    DragOutScene scene;
};

TEST_F(DragOut, WithTheButtonAlreadyUpOnlyTheAbortIsTraced) {
    move_cursor(centre(kPressAt));
    ASSERT_TRUE(wait_until([] { return !left_button_down(); }));

    // Lines without a path start no drag; only the last line's drag runs.
    scene.app.send("DRAGOUT x");
    scene.app.send("DRAGOUT x\t\t");
    scene.app.send(dragout_line());
    ASSERT_TRUE(scene.wait_trace("ABORT: button already up before DoDragDrop"))
        << scene.app.stderr_text();
    const std::string err = scene.app.stderr_text();
    EXPECT_EQ(scene.app.trace_count("thread start"), 1u) << err;
    EXPECT_NE(err.find("dragdbg: thread start, button=UP\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("DoDragDrop: "), std::string::npos) << err;
    EXPECT_EQ(err.find("QueryContinueDrag"), std::string::npos) << err;
    EXPECT_EQ(scene.target->enters, 0);
    EXPECT_TRUE(scene.target->drops.empty());
}

TEST_F(DragOut, ReleasedOverADropTargetItGetsBothPaths) {
    ASSERT_NO_FATAL_FAILURE(start_held_drag());
    EXPECT_TRUE(scene.app.traced("thread start, button=down")) << scene.app.stderr_text();
    EXPECT_TRUE(scene.app.traced("DoDragDrop: entering (2 file(s))")) << scene.app.stderr_text();
    ASSERT_NO_FATAL_FAILURE(scene.move_onto_target());
    ASSERT_NO_FATAL_FAILURE(scene.release_button());

    ASSERT_EQ(scene.target->drops.size(), 1u) << scene.app.stderr_text();
    EXPECT_EQ(scene.target->drops.front(), kOutPaths);
    const std::string err = scene.app.stderr_text();
    EXPECT_NE(err.find("dragdbg: QueryContinueDrag: DROP (button released) after "),
              std::string::npos)
        << err;
    EXPECT_TRUE(scene.app.traced("DoDragDrop: returned hr=0x40100 effect=1")) << err;
    EXPECT_EQ(scene.app.trace_count("QueryContinueDrag: CANCEL"), 0u) << err;
    EXPECT_NE(err.find("dragdbg: GiveFeedback: effect=1 over class 'ZelkorDragDropTestWindow'\n"),
              std::string::npos)
        << err;
}

TEST_F(DragOut, EscDuringTheDragCancelsIt) {
    ASSERT_NO_FATAL_FAILURE(start_held_drag());
    ASSERT_NO_FATAL_FAILURE(scene.move_onto_target());
    send_key(VK_ESCAPE, true);
    ASSERT_TRUE(scene.wait_trace("QueryContinueDrag: CANCEL (esc)")) << scene.app.stderr_text();
    ASSERT_TRUE(scene.wait_returned()) << scene.app.stderr_text();
    send_key(VK_ESCAPE, false);
    left_button(false);

    EXPECT_TRUE(scene.target->drops.empty());
    EXPECT_TRUE(scene.app.traced("DoDragDrop: returned hr=0x40101 effect=0"))
        << scene.app.stderr_text();
    EXPECT_EQ(scene.app.trace_count("QueryContinueDrag: DROP"), 0u) << scene.app.stderr_text();
}

} // namespace
