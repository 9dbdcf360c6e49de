// The taskbar button through the real launcher: a recording TaskbarList server,
// registered for this program's prefix where CoCreateInstance finds it, reports
// the overlays (with every pixel) and the progress the launcher asks for; the
// Start-menu shortcut is read back with IShellLinkW.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <sstream>

#include "app_with_standin.h"
#include "window_probe.h"

using namespace peer;

namespace {

// The path lies below HKEY_LOCAL_MACHINE. The key's unnamed default value names the server DLL,
// and ThreadingModel sits beside it.
constexpr wchar_t kTaskbarListServer[] =
    L"Software\\Classes\\CLSID\\{56FDF344-FD6D-11d0-958A-006097C9A090}\\InprocServer32";

// The recorder as the prefix's TaskbarList server while the owner lives; the
// server the prefix had comes back afterwards. No other program of the suite
// creates a taskbar object.
class TaskbarServer {
  public:
    TaskbarServer() {
        wchar_t old[MAX_PATH] = {};
        DWORD size = sizeof old;
        // The null value name reads the key's default value, and the size is in bytes, not
        // characters. The old path must be saved before the recorder's is written over it.
        had_old_ = RegGetValueW(HKEY_LOCAL_MACHINE, kTaskbarListServer, nullptr, RRF_RT_REG_SZ,
                                nullptr, old, &size) == ERROR_SUCCESS;
        old_ = old;
        const std::wstring dll = path_from_env("ZELKOR_TEST_TASKBAR_STANDIN");
        // The && stops at the first failure, so without a DLL path in the environment the registry
        // stays untouched and ready() returns false. The Apartment model lets a single-threaded
        // apartment use the object directly, without a proxy.
        ok_ = !dll.empty() && set(nullptr, dll) && set(L"ThreadingModel", L"Apartment");
    }
    ~TaskbarServer() {
        // With no earlier default value there is nothing to put back, so the recorder's is deleted
        // instead of being left as an empty string.
        if (had_old_)
            set(nullptr, old_);
        else
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kTaskbarListServer, nullptr);
    }
    // A copy would run the destructor too and take the recorder out while the first owner still
    // needs it.
    TaskbarServer(const TaskbarServer&) = delete;
    TaskbarServer& operator=(const TaskbarServer&) = delete;
    // A constructor cannot report failure to the test, so each test asserts this before it starts
    // the launcher.
    bool ready() const { return ok_; }

  private:
    static bool set(const wchar_t* name, const std::wstring& value) {
        // The size is in bytes and counts the terminating null: "Apartment" has 9 characters, so
        // (9 + 1) * 2 = 20 bytes.
        return RegSetKeyValueW(HKEY_LOCAL_MACHINE, kTaskbarListServer, name, REG_SZ, value.c_str(),
                               DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool had_old_ = false, ok_ = false;
    std::wstring old_;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A last line without a newline still counts, and empty text gives no lines at all.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    // Runs of blanks count as one separator, so no word is ever empty.
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A badge as the recorder saw it.
struct Overlay {
    int size = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, top-down
    // Pixels are stored row by row: with size 16, at(3, 2) reads index 2 * 16 + 3 = 35. There is
    // no range check; overlay_of only returns badges that hold size * size pixels.
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * size + x]; }
    // Rows holding a near-white pixel: how tall the text is.
    int text_rows() const {
        // The mask keeps the alpha and the top two bits of each colour, so a pixel counts when it
        // is opaque and red, green and blue are all at least 0xC0. The disc's 0xFFD64541 does not
        // count, since its green is only 0x45.
        int rows = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if ((at(x, y) & 0xFFC0C0C0) == 0xFFC0C0C0) {
                    ++rows;
                    // One such pixel is enough, so a row counts once however wide the text is.
                    break;
                }
        return rows;
    }
};

// A cleared badge is recorded with "-" as its third word and gives nothing here, just like any
// other call.
std::optional<Overlay> overlay_of(const std::string& line) {
    const auto words = words_of(line);
    // SetOverlayIcon <hwnd> badge <w>x<h> <pixels>...
    if (words.size() < 4 || words[0] != "SetOverlayIcon" || words[2] != "badge") return {};
    Overlay overlay;
    // atoi stops at the "x", so "16x16" gives 16. The height is not read; the pixel count below
    // has to fit a square instead.
    overlay.size = std::atoi(words[3].c_str());
    for (std::size_t i = 4; i < words.size(); ++i)
        overlay.pixels.push_back(static_cast<std::uint32_t>(std::stoul(words[i], nullptr, 16)));
    if (overlay.size <= 0 || overlay.pixels.size() != std::size_t(overlay.size * overlay.size))
        return {};
    return overlay;
}

struct App : AppWithStandin {
    explicit App(const std::string& label) : AppWithStandin(label) {}

    std::wstring record = scratch_folder("taskbar") + L"taskbar.log";

    void start(bool main_window, std::map<std::string, std::string> env = {},
               const std::wstring& title = L"Taskbar test") {
        // env is a copy, so the recorder's path can be added without touching the caller's map.
        env["ZELKOR_TASKBAR_RECORD"] = narrow(record);
        // A failed ASSERT only returns from the function it stands in. This wrapper makes a fatal
        // failure in a helper end the caller as well, and the tests wrap start() for the same
        // reason.
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.title = title, .size = L"400x300", .env = env, .main_window = main_window}));
        collect_wire();
        ASSERT_TRUE(wait_started().value_or("").starts_with("SYS theme "))
            << launcher->stderr_text();
        if (!main_window) {
            // Without a main window, the sync window is requested over the wire. Its runtime has
            // to be accepted before the wait for the window.
            ASSERT_TRUE(wire.write_line("WINOPEN sync"));
            ASSERT_NO_FATAL_FAILURE(accept_runtime());
            ASSERT_NE(wait_secondary(L"sync"), nullptr);
        } else {
            ASSERT_NO_FATAL_FAILURE(open_sync_window());
        }
    }
    // The recorder's lines once everything sent so far has been handled.
    std::vector<std::string> recorded() {
        barrier();
        return lines_of(read_file(record));
    }
};

TEST(Taskbar, BadgesAndProgressReachTheMainWindowsButton) {
    TaskbarServer server;
    ASSERT_TRUE(server.ready());
    App a("taskbar-main");
    ASSERT_NO_FATAL_FAILURE(a.start(true));
    HWND main = a.launcher->wait_window(nullptr, L"Taskbar test");
    ASSERT_NE(main, nullptr);
    const std::string window = hwnd_text(main);

    // The third character string, "\xe2\x80\xa2", is the UTF-8 form of the bullet. The bare BADGE
    // and PROGRESS clear what was set, 3 lies above the range and -2 below it.
    for (const char* line : {"BADGE 7", "BADGE 42", "BADGE 100", "BADGE \xe2\x80\xa2", "BADGE",
                             "PROGRESS 0.25", "PROGRESS 3", "PROGRESS", "PROGRESS -2"})
        a.send(line);
    const auto lines = a.recorded();
    // Two lines create the object, four set badges, one clears the badge, and the progress takes
    // six: two for each value and one for each removal.
    ASSERT_EQ(lines.size(), 13u) << read_file(a.record);
    EXPECT_EQ(lines[0], "DllGetClassObject 1");
    EXPECT_EQ(lines[1], "HrInit");

    std::vector<Overlay> badges;
    for (std::size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(words_of(lines[i]).at(1), window);
        const auto overlay = overlay_of(lines[i]);
        // The line holds every pixel of the badge, so only its start goes into the message.
        ASSERT_TRUE(overlay) << lines[i].substr(0, 80);
        badges.push_back(*overlay);
    }
    const Overlay& seven = badges[0];
    const int n = seven.size;
    // The badge has the size of a small system icon, so the points checked below are derived from
    // n, not fixed.
    EXPECT_EQ(n, GetSystemMetrics(SM_CXSMICON));
    for (const Overlay& badge : badges) {
        for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
            EXPECT_EQ(badge.at(x, y) >> 24, 0u) << "corner " << x << "," << y;
        // One pixel in from the edge, halfway along it: already inside the disc and still clear of
        // the text.
        EXPECT_EQ(badge.at(n / 2, 1), 0xFFD64541u) << "the disc's top";
        EXPECT_EQ(badge.at(1, n / 2), 0xFFD64541u) << "the disc's left";
        // Only fully clear or fully opaque pixels are allowed, so the disc's edge must not be
        // blended.
        for (std::uint32_t pixel : badge.pixels)
            EXPECT_TRUE(pixel >> 24 == 0 || pixel >> 24 == 0xFF) << std::hex << pixel;
    }
    EXPECT_GT(seven.text_rows(), 0) << "white text inside the disc";
    EXPECT_GT(std::count(seven.pixels.begin(), seven.pixels.end(), 0xFFFFFFFFu), 0);
    EXPECT_LT(badges[1].text_rows(), seven.text_rows()) << "two digits are drawn smaller";
    EXPECT_GT(badges[1].text_rows(), 0);
    // "BADGE 100" and the bullet itself must give the same picture, pixel for pixel.
    EXPECT_EQ(badges[2].pixels, badges[3].pixels) << "three characters become the bullet";
    EXPECT_NE(badges[2].pixels, seven.pixels);

    // State 2 is normal progress and 0 is none. The value goes out in thousandths: 0.25 becomes
    // 250 of 1000, and 3 is limited to 1000. A negative value removes the bar just as the bare
    // PROGRESS does.
    const std::string tail[] = {
        "SetOverlayIcon " + window + " - -",         "SetProgressState " + window + " 2",
        "SetProgressValue " + window + " 250 1000",  "SetProgressState " + window + " 2",
        "SetProgressValue " + window + " 1000 1000", "SetProgressState " + window + " 0",
        "SetProgressState " + window + " 0",
    };
    for (std::size_t i = 0; i < std::size(tail); ++i)
        EXPECT_EQ(lines[6 + i], tail[i]);
    a.quit();
}

// The shell sends "TaskbarButtonCreated" whenever it makes a window's button:
// at its first show, after a hide and show, after Explorer restarted. The
// button starts bare, so what BADGE and PROGRESS set must be given again.
TEST(Taskbar, ANewButtonGetsTheBadgeAndProgressAgain) {
    TaskbarServer server;
    ASSERT_TRUE(server.ready());
    App a("taskbar-button-created");
    ASSERT_NO_FATAL_FAILURE(a.start(true));
    HWND main = a.launcher->wait_window(nullptr, L"Taskbar test");
    ASSERT_NE(main, nullptr);
    HWND sync = a.wait_secondary(L"sync");
    ASSERT_NE(sync, nullptr);
    const std::string window = hwnd_text(main);
    const UINT created = RegisterWindowMessageW(L"TaskbarButtonCreated");
    ASSERT_NE(created, 0u);

    SendMessageW(main, created, 0, 0);
    EXPECT_TRUE(a.recorded().empty()) << "nothing set, nothing to give again";

    a.send("BADGE 7");
    a.send("PROGRESS 0.25");
    const auto set = a.recorded();
    ASSERT_EQ(set.size(), 5u) << read_file(a.record);
    const std::string overlay = set[2];
    ASSERT_TRUE(overlay_of(overlay)) << overlay.substr(0, 80);
    const std::vector<std::string> again = {overlay, "SetProgressState " + window + " 2",
                                            "SetProgressValue " + window + " 250 1000"};

    SendMessageW(sync, created, 0, 0);
    EXPECT_EQ(a.recorded().size(), 5u) << "only the main window's button is badged";
    for (int button = 1; button <= 2; ++button) {
        SCOPED_TRACE(button);
        const std::size_t mark = a.recorded().size();
        SendMessageW(main, created, 0, 0);
        const auto lines = a.recorded();
        ASSERT_EQ(lines.size(), mark + again.size()) << read_file(a.record);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + mark, lines.end()), again);
    }

    a.send("BADGE");
    a.send("PROGRESS -1");
    const std::size_t cleared = a.recorded().size();
    SendMessageW(main, created, 0, 0);
    EXPECT_EQ(a.recorded().size(), cleared) << "a cleared badge and bar stay off the new button";
    a.quit();
}

TEST(Taskbar, NothingWithoutAMainWindow) {
    TaskbarServer server;
    ASSERT_TRUE(server.ready());
    App a("taskbar-hostless");
    ASSERT_NO_FATAL_FAILURE(a.start(false));
    for (const char* line : {"BADGE 7", "BADGE", "PROGRESS 0.5", "PROGRESS", "ATTENTION 1"})
        a.send(line);
    // An empty record means more than no badge: not even DllGetClassObject was called, so the
    // launcher never tried to create the object.
    EXPECT_TRUE(a.recorded().empty()) << read_file(a.record);
    a.quit();
}

TEST(Taskbar, ACreationThatFailedIsNotTriedAgain) {
    TaskbarServer server;
    ASSERT_TRUE(server.ready());
    App a("taskbar-refused");
    ASSERT_NO_FATAL_FAILURE(a.start(true, {{"ZELKOR_TASKBAR_REFUSE", "1"}}));
    for (const char* line : {"BADGE 7", "PROGRESS 0.5", "BADGE 8", "PROGRESS", "ATTENTION"})
        a.send(line);
    // Five commands leave a single line, the refused creation. A second attempt would add another
    // DllGetClassObject line.
    EXPECT_EQ(a.recorded(), std::vector<std::string>{"DllGetClassObject 0"});
    a.quit();
}

std::wstring start_menu_link(const std::wstring& name) {
    wchar_t appdata[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appdata)))
        return {};
    return std::wstring(appdata) + L"\\Microsoft\\Windows\\Start Menu\\Programs\\" + name + L".lnk";
}

// The raw target of a shortcut; nothing when it cannot be read as one.
std::optional<std::wstring> link_target(const std::wstring& file) {
    // COM must already be initialised on the calling thread, which the test below does before its
    // first call.
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return std::nullopt;
    std::optional<std::wstring> target;
    IPersistFile* persist = nullptr;
    // The file is loaded through IPersistFile on the same object, after which the link interface
    // answers for its contents. Each interface is released on every path that obtained it.
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
            target = path;
        persist->Release();
    }
    link->Release();
    return target;
}

// Wine keeps no app id in a shortcut, so there every start writes it again.
TEST(Taskbar, StartUpWritesTheStartMenuShortcutOfTheAppExecutable) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::wstring exe = probe_exe();
    const std::wstring other = launcher_exe();
    // The file name is the window title "Taskbar Shortcut test" without its spaces.
    const std::wstring link = start_menu_link(L"TaskbarShortcuttest");
    ASSERT_FALSE(link.empty());
    // A shortcut left by an earlier run would make the first case, which expects none, fail.
    DeleteFileW(link.c_str());

    // The cases run in this order on one file and build on each other: none is written, then one
    // is created, then it is replaced after being spoilt, and last its target changes from one
    // executable to the other.
    const struct {
        const char* label;
        std::wstring app_exe;
        bool spoil_first; // the file is no shortcut any more before the start
        std::optional<std::wstring> target;
    } starts[] = {
        {"without an app executable", L"", false, std::nullopt},
        {"first start", exe, false, exe},
        {"a spoilt shortcut", exe, true, exe},
        {"another executable", other, false, other},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.label);
        if (s.spoil_first) {
            ASSERT_TRUE(write_file(link, "not a shortcut"));
            // Proves that the spoilt file no longer reads as a shortcut, so a correct target
            // afterwards can only come from this start.
            ASSERT_FALSE(link_target(link));
        }
        App a("taskbar-shortcut");
        std::map<std::string, std::string> env;
        // In the first case the variable is left out altogether, not set to an empty string.
        if (!s.app_exe.empty()) env["ZELKOR_APP_EXE"] = narrow(s.app_exe);
        ASSERT_NO_FATAL_FAILURE(a.start(true, env, L"Taskbar Shortcut test"));
        a.barrier();
        // Both sides are optional, so in the first case two empty values compare equal.
        EXPECT_EQ(link_target(link), s.target);
        a.quit();
    }
    DeleteFileW(link.c_str());
    // Comes last, when link_target has released all its interfaces.
    CoUninitialize();
}

} // namespace
