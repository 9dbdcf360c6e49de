// Custom chrome through the real launcher: CHROME read back from the window's
// styles, the stand-in's reports and the debug output; DWM requests read from
// a recording dwmapi.dll; and a frameless page's title bar and grip moving and
// sizing its window in browser mode, with the test playing the runtime that
// answers the page's calls with DRAGWIN and RESIZEWIN.
//
// The recording dwmapi.dll is reached the way the launcher loads system DLLs
// (system folder only): a copy of the launcher in a scratch folder carries an
// application manifest that names the DLL beside it, so only the launchers
// these tests start load it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app_with_standin.h"
#include "mouse_input.h"
#include "process_env.h"
#include "window_probe.h"

using namespace peer;
using namespace peer::standin;
using namespace std::chrono_literals;

namespace {

// The launcher's own manifest with the recorder named as a file of its
// assembly, so the launcher's dwmapi.dll is the one beside it. The manifest is
// embedded (an embedded one wins over a .manifest file beside the executable),
// so the copy's is rewritten.
bool redirect_dwmapi(const std::wstring& exe) {
    std::string manifest;
    {
        HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!image) return false;
        HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
        HGLOBAL loaded = found ? LoadResource(image, found) : nullptr;
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        if (bytes) manifest.assign(static_cast<const char*>(bytes), SizeofResource(image, found));
        FreeLibrary(image);
    }
    const std::size_t end = manifest.rfind("</assembly>");
    if (end == std::string::npos) return false;
    manifest.insert(end, "  <file name=\"dwmapi.dll\"/>\n");
    HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
    if (!update) return false;
    if (!UpdateResourceW(update, RT_MANIFEST, MAKEINTRESOURCEW(1),
                         MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), manifest.data(),
                         static_cast<DWORD>(manifest.size()))) {
        EndUpdateResourceW(update, TRUE);
        return false;
    }
    return EndUpdateResourceW(update, FALSE) != FALSE;
}

// The launcher copy with the recorder beside it; made once per test program.
const std::wstring& recording_launcher() {
    static const std::wstring exe = [] {
        const std::wstring folder = scratch_folder("chrome-launcher");
        const std::wstring copy = folder + L"zelkor-launcher.exe";
        const bool ok = CopyFileW(launcher_exe().c_str(), copy.c_str(), FALSE) &&
                        CopyFileW(path_from_env("ZELKOR_TEST_DWM_RECORDER").c_str(),
                                  (folder + L"dwmapi.dll").c_str(), FALSE) &&
                        redirect_dwmapi(copy);
        return ok ? copy : std::wstring();
    }();
    return exe;
}

struct DwmCall {
    std::string window;
    unsigned attribute = 0;
    std::string value;
};

struct ChromeApp : AppWithStandin {
    ChromeApp() : AppWithStandin("chrome") {}
    HWND main = nullptr;
    std::wstring dwm_record;

    void start(std::map<std::string, std::string> env = {}, bool browser = false) {
        ASSERT_FALSE(recording_launcher().empty()) << "could not set up the launcher copy";
        set_env("ZELKOR_TEST_LAUNCHER", narrow(recording_launcher()).c_str());
        dwm_record = scratch_folder("chrome-dwm") + L"dwm.txt";
        env["ZELKOR_DWM_RECORD"] = narrow(dwm_record);
        env["ZELKOR_LAUNCHER_DEBUG"] = "1";
        if (browser) {
            const auto port = browser_host_port();
            ASSERT_TRUE(port) << "no browser host (ZELKOR_TEST_BROWSER_HOST)";
            env["ZELKOR_STANDIN_BROWSER"] = *port;
        }
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start({.page = L"https://app.test/index.html",
                                                       .title = L"Chrome test",
                                                       .size = L"700x500",
                                                       .env = std::move(env)}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
        main = launcher->find_window(nullptr, L"Chrome test");
        ASSERT_NE(main, nullptr);
        ASSERT_NO_FATAL_FAILURE(open_sync_window());
    }

    // Opens a window and returns it once the commands before have been handled.
    HWND open(const std::string& fields, const std::wstring& caption) {
        send("WINOPEN " + fields);
        barrier();
        return wait_secondary(caption);
    }
    // Sends a line and waits until the UI thread has handled it.
    void handled(const std::string& line) {
        send(line);
        barrier();
    }
    // The webview subject ("w<N>") of the window's browser, once it was asked for.
    std::string view_of(HWND window) {
        std::optional<Fields> created;
        wait_until([&] {
            for (const auto& line : log.matching({"env", "CreateCoreWebView2Controller"}))
                if (line.size() > 3 && text_of(line[3]) == hwnd_text(window)) created = line;
            return created.has_value();
        });
        return created ? text_of((*created)[2]) : std::string();
    }

    std::vector<std::string> dwm_lines() {
        std::vector<std::string> lines;
        const std::string text = read_file(dwm_record);
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
    std::vector<DwmCall> dwm_calls(HWND window) {
        static const std::regex form(R"(DwmSetWindowAttribute (0x[0-9a-f]+) ([0-9]+) (\S+))");
        std::vector<DwmCall> calls;
        for (const std::string& line : dwm_lines()) {
            std::smatch m;
            if (std::regex_match(line, m, form) && m[1] == hwnd_text(window))
                calls.push_back({m[1], static_cast<unsigned>(std::stoul(m[2])), m[3]});
        }
        return calls;
    }
};

struct StyleCase {
    const char* target; // "main" or a new secondary window
    const char* fields;
    LONG_PTR mask;
    LONG_PTR expected;
};

TEST(Chrome, StylesFollowTheFieldsAndTheClientSizeStays) {
    ChromeApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    constexpr LONG_PTR kButtons = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const StyleCase cases[] = {
        {"side", "\tclose", kButtons, WS_SYSMENU},
        {"side", "\tminimize", kButtons, WS_SYSMENU | WS_MINIMIZEBOX},
        {"side", "\tnone", kButtons, 0},
        {"side", "0", WS_CAPTION, 0},
        {"side", "\t\t\t\t1", WS_CAPTION, 0},
        {"side", "\t\t\t\t\t\t0", ~LONG_PTR(0), WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN},
        {"main", "\t\t\t\t1", WS_CAPTION, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " '" + c.fields + "'");
        HWND window = app.main;
        std::string id = "main";
        if (std::string(c.target) != "main") {
            id = "c" + std::to_string(++n);
            window = app.open(id, widen(id));
            ASSERT_NE(window, nullptr);
        }
        const LONG_PTR before = style_of(window);
        const SIZE client = client_size(window);
        app.handled((id == "main" ? std::string("CHROME ") : "CHROME@" + id + " ") + c.fields);
        const LONG_PTR after = style_of(window);
        if (c.mask == ~LONG_PTR(0)) {
            EXPECT_EQ(after, before) << std::hex << after;
        } else {
            EXPECT_EQ(after & c.mask, c.expected) << std::hex << after;
            EXPECT_EQ(after & ~c.mask, before & ~c.mask) << std::hex << before << " -> " << after;
        }
        EXPECT_EQ(client_size(window).cx, client.cx);
        EXPECT_EQ(client_size(window).cy, client.cy);
    }
}

TEST(Chrome, PageBackgroundFollowsTransparentAndIsReported) {
    ChromeApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    HWND side_window = app.open("side", L"side");
    ASSERT_NE(side_window, nullptr);
    const std::string side = app.view_of(side_window);
    ASSERT_FALSE(side.empty()) << app.log.text();

    const struct {
        std::string line, view, colour, debug;
    } cases[] = {
        {"CHROME@side \t\t0", side, "255", "chrome 'side' transparent=0 ctrl=1 setbg=0"},
        {"CHROME@side \t\t1", side, "0", "chrome 'side' transparent=1 ctrl=1 setbg=0"},
        {"CHROME \t\t1", "w1", "0", "chrome 'main' transparent=1 ctrl=1 setbg=0"},
        {"CHROME \t\tno", "w1", "255", "chrome 'main' transparent=no ctrl=1 setbg=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::size_t mark = app.log.settled_size();
        app.handled(c.line);
        const auto colour =
            app.log.wait_for({c.view, "put_DefaultBackgroundColor"}, kPatience, mark);
        ASSERT_TRUE(colour && colour->size() == 6) << app.log.text(mark);
        for (std::size_t i = 2; i < 6; ++i)
            EXPECT_EQ(text_of((*colour)[i]), c.colour);
        EXPECT_TRUE(wait_until([&] {
            return app.launcher->stderr_text().find("dragdbg: " + c.debug + "\n") !=
                   std::string::npos;
        })) << app.launcher->stderr_text();
    }
}

TEST(Chrome, WithoutTheSecondControllerTheBackgroundIsNotSet) {
    ChromeApp app;
    ASSERT_NO_FATAL_FAILURE(app.start({{"ZELKOR_STANDIN_CONTROLLER_VERSION", "1"}}));
    const std::size_t mark = app.log.settled_size();
    app.handled("CHROME \t\t1");
    EXPECT_TRUE(wait_until([&] {
        return app.launcher->stderr_text().find(
                   "dragdbg: chrome 'main' transparent=1 ctrl=1 setbg=-2147467259\n") !=
               std::string::npos;
    })) << app.launcher->stderr_text();
    EXPECT_TRUE(app.log.matching({"w1", "put_DefaultBackgroundColor"}, mark).empty());
}

TEST(Chrome, CornersAndBackdropAreAskedOfTheCompositor) {
    ChromeApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    // The launcher took the recorder for dwmapi.dll, not the system's.
    const auto lines = app.dwm_lines();
    ASSERT_FALSE(lines.empty()) << "the recording dwmapi.dll was never loaded";
    EXPECT_TRUE(lines.front().starts_with("loaded ") &&
                lines.front().find("chrome-launcher") != std::string::npos)
        << lines.front();

    HWND side = app.open("side", L"side");
    ASSERT_NE(side, nullptr);
    const struct {
        const char* fields;
        unsigned attribute;
        const char* value;
    } cases[] = {
        {"\t\t\t\t1", 33, "1"},  {"\t\t\t\t0", 33, "0"},     {"\t\t\tnone", 38, "1"},
        {"\t\t\thud", 38, "3"},  {"\t\t\tpopover", 38, "3"}, {"\t\t\tmenu", 38, "3"},
        {"\t\t\tmica", 38, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::size_t before = app.dwm_calls(side).size();
        app.handled(std::string("CHROME@side ") + c.fields);
        std::vector<DwmCall> calls;
        ASSERT_TRUE(wait_until([&] { return (calls = app.dwm_calls(side)).size() > before; }))
            << "no DwmSetWindowAttribute for the window";
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().attribute, c.attribute);
        EXPECT_EQ(calls.back().value, c.value);
    }
}

TEST(Chrome, FramelessWindowsLoseTheirNonClientArea) {
    ChromeApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());

    // A secondary window made frameless has no non-client area at all.
    HWND free = app.open("free\t\tfree\t300x200\t0", L"free");
    ASSERT_NE(free, nullptr);
    const RECT outer = window_rect(free);
    POINT origin{0, 0};
    ClientToScreen(free, &origin);
    EXPECT_EQ(origin.x, outer.left);
    EXPECT_EQ(origin.y, outer.top);
    EXPECT_EQ(client_size(free).cx, outer.right - outer.left);
    EXPECT_EQ(client_size(free).cy, outer.bottom - outer.top);

    // The main window keeps its side and bottom borders; the page reaches the top edge.
    app.handled("CHROME 0");
    const RECT main_outer = window_rect(app.main);
    POINT main_origin{0, 0};
    ClientToScreen(app.main, &main_origin);
    const SIZE main_client = client_size(app.main);
    EXPECT_EQ(main_origin.y, main_outer.top);
    const LONG left_border = main_origin.x - main_outer.left;
    EXPECT_GT(left_border, 0);
    EXPECT_EQ(main_outer.right - (main_origin.x + main_client.cx), left_border);
    EXPECT_EQ(main_outer.bottom - (main_origin.y + main_client.cy), left_border);

    // Maximized, the top edge moves down by the frame the system puts off screen.
    app.handled("WINOP zoom");
    ASSERT_TRUE(IsZoomed(app.main));
    const RECT zoomed = window_rect(app.main);
    POINT zoomed_origin{0, 0};
    ClientToScreen(app.main, &zoomed_origin);
    EXPECT_EQ(zoomed_origin.y - zoomed.top,
              GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
}

// Browser mode: the page's own title bar and grip, with the runtime's answers.
struct FramelessPage : ChromeApp {
    HWND window = nullptr;
    std::string view;

    void open_page() {
        window = open("page\thttps://app.test/frameless.html\tpage\t400x300\t0\t\t\t\t\t\t100\t100",
                      L"page");
        ASSERT_NE(window, nullptr);
        view = view_of(window);
        ASSERT_FALSE(view.empty()) << log.text();
        // A probe sent before the webview exists is never answered.
        ASSERT_TRUE(log.wait_for({"env", "controller-completed", view})) << log.text();
        ASSERT_TRUE(wait_until([&] {
            return log.probe(view,
                             "document.readyState === 'complete' && typeof window.zelk "
                             "=== 'object' && !!document.getElementById('bar')",
                             1s) == "true";
        })) << log.text();
    }
    // The id of the page's next CALL of `method`, waiting for it.
    std::string call_of(const std::string& method, std::size_t mark) {
        const std::string part = R"(\"method\":\")" + method + R"(\")";
        std::vector<std::string> calls;
        wait_until([&] { return !(calls = lines.containing(part, mark)).empty(); });
        static const std::regex form(R"(CALL (page:[0-9]+) .*)");
        std::smatch m;
        return !calls.empty() && std::regex_match(calls.front(), m, form) ? m[1].str() : "";
    }
    // Whether the window comes to `expected`; the rectangle it has otherwise.
    testing::AssertionResult wait_rect(const RECT& expected) {
        RECT now{};
        if (wait_until([&] {
                now = window_rect(window);
                return EqualRect(&now, &expected) != FALSE;
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "window at " << now.left << "," << now.top << "-" << now.right << ","
               << now.bottom << ", expected " << expected.left << "," << expected.top << "-"
               << expected.right << "," << expected.bottom;
    }
    // Presses at `at`, plays the runtime for `method` with `answer`, drags by
    // `delta` once the launcher's move or size loop runs until the window is at
    // `expected`, and lets go. Under load the display may hand the loop an older
    // pointer position after the move, or the loop may miss the release, so both
    // are sent again until they took effect.
    void press_and_drag(POINT at, const std::string& method, const std::string& answer, POINT delta,
                        const RECT& expected) {
        const std::size_t mark = lines.size();
        press_at(at);
        ASSERT_TRUE(wait_until([&] { return cursor_at(at); }));
        const std::string call = call_of(method, mark);
        ASSERT_FALSE(call.empty()) << "the page never asked for " << method << "\n" << lines.text();
        send(answer);
        send("RET " + call + " 0 null");
        const DWORD ui_thread = GetWindowThreadProcessId(window, nullptr);
        const bool looping = wait_until([&] { return in_move_size_loop(ui_thread); });
        const POINT target{at.x + delta.x, at.y + delta.y};
        for (int tries = 0; looping && tries < 10; ++tries) {
            move_cursor({target.x - 1, target.y});
            move_cursor(target);
            if (wait_until(
                    [&] {
                        const RECT now = window_rect(window);
                        return EqualRect(&now, &expected) != FALSE;
                    },
                    3s))
                break;
        }
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(ui_thread, &info);
        for (int tries = 0; tries < 10; ++tries) {
            left_button(false);
            if (wait_until([&] { return !in_move_size_loop(ui_thread); }, 2s)) break;
        }
        ASSERT_TRUE(looping) << "the launcher never started the move or size loop (capture "
                             << hwnd_text(info.hwndCapture) << ", flags " << info.flags << ")\n"
                             << lines.text() << launcher->stderr_text();
    }
};

// Full-window dragging for the launchers started in a scope (Wine's default
// draws a frame and moves the window only at the end), so the window shows
// where the loop is.
class FullWindowDrag {
  public:
    FullWindowDrag() {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
        DWORD size = sizeof old_;
        had_ = RegQueryValueExW(key_, L"DragFullWindows", nullptr, nullptr,
                                reinterpret_cast<BYTE*>(old_), &size) == ERROR_SUCCESS;
        set(L"1");
    }
    ~FullWindowDrag() {
        if (had_)
            set(old_);
        else
            RegDeleteValueW(key_, L"DragFullWindows");
        RegCloseKey(key_);
    }
    FullWindowDrag(const FullWindowDrag&) = delete;
    FullWindowDrag& operator=(const FullWindowDrag&) = delete;

  private:
    void set(const wchar_t* value) {
        RegSetValueExW(key_, L"DragFullWindows", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    }
    HKEY key_ = nullptr;
    wchar_t old_[8] = {};
    bool had_ = false;
};

TEST(ChromeBrowser, TheTitleBarMovesTheWindowAndAGripSizesIt) {
    const FullWindowDrag full_drag;
    FramelessPage app;
    ASSERT_NO_FATAL_FAILURE(app.start({}, true));
    ASSERT_NO_FATAL_FAILURE(app.open_page());

    const RECT before = window_rect(app.window);
    constexpr POINT kMove{70, 45};
    const RECT moved{before.left + kMove.x, before.top + kMove.y, before.right + kMove.x,
                     before.bottom + kMove.y};
    ASSERT_NO_FATAL_FAILURE(app.press_and_drag({before.left + 120, before.top + 20},
                                               "win.startDrag", "DRAGWIN@page", kMove, moved));
    EXPECT_TRUE(app.wait_rect(moved));

    // An answer that comes after the button went up starts no loop.
    app.handled("DRAGWIN@page");
    ASSERT_FALSE(in_move_size_loop(GetWindowThreadProcessId(app.window, nullptr)))
        << "a DRAGWIN after the release started a move loop";
    EXPECT_TRUE(app.wait_rect(moved));

    // The grips need the runtime's word that the window has no frame.
    const std::size_t mark = app.lines.size();
    app.handled("EVAL@page location.reload()");
    const std::string state = app.call_of("win.getState", mark);
    ASSERT_FALSE(state.empty()) << app.lines.text();
    app.send("RET " + state + R"( 0 {"chrome":{"frame":false},"resizable":true})");
    ASSERT_TRUE(wait_until([&] {
        return app.log.probe(app.view, "!!document.querySelector('#__zelkGrips [data-edge=se]')",
                             1s) == "true";
    })) << app.log.text();

    constexpr POINT kGrow{50, 30};
    const RECT grown{moved.left, moved.top, moved.right + kGrow.x, moved.bottom + kGrow.y};
    ASSERT_NO_FATAL_FAILURE(app.press_and_drag(
        {moved.right - 2, moved.bottom - 2}, "win.startResize", "RESIZEWIN@page se", kGrow, grown));
    EXPECT_TRUE(app.wait_rect(grown));
}

} // namespace
