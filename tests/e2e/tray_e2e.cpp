// The tray icon through the real launcher, as a user meets it. Wine shows the
// icons of the display in its own tray window, one cell each; the tests click
// the first cell with SendInput and read its pixels back. The tray window and
// the taskbar theme belong to the whole display and prefix, so these run in
// the prefix-wide slot (PrefixWide).
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "launched_app.h"
#include "mouse_input.h"
#include "prefix_settings.h"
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

// The cell's pixels as the screen shows them (0x00RRGGBB).
std::vector<std::uint32_t> cell_pixels() {
    HWND cell = first_cell();
    if (!cell) return {};
    const RECT r = window_rect(cell);
    const int width = r.right - r.left, height = r.bottom - r.top;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<std::uint32_t> pixels;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY)) {
            GdiFlush();
            const auto* first = static_cast<const std::uint32_t*>(bits);
            pixels.assign(first, first + width * height);
            for (auto& pixel : pixels)
                pixel &= 0x00FFFFFF;
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::size_t count_of(const std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
    return static_cast<std::size_t>(std::count(pixels.begin(), pixels.end(), colour));
}

// Pixels of the cell drawn by its icon: not the white of the tray.
std::size_t drawn_count(const std::vector<std::uint32_t>& pixels) {
    return pixels.size() - count_of(pixels, 0xFFFFFF);
}

// A new cell is black until the tray has painted its white and the icon.
bool painted(const std::vector<std::uint32_t>& pixels) {
    return count_of(pixels, 0xFFFFFF) >= 100;
}

std::size_t dark_count(const std::vector<std::uint32_t>& pixels) {
    return static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(), [](auto pixel) {
        return (pixel & 0xFF) < 0x80 && (pixel >> 8 & 0xFF) < 0x80 && (pixel >> 16 & 0xFF) < 0x80;
    }));
}

// The test prefix's "Segoe UI Emoji" font (installed in the template prefix) is left out of
// the font list for programs started while the owner lives.
class EmojiFontHidden {
  public:
    EmojiFontHidden() {
        wchar_t file[MAX_PATH] = {};
        DWORD size = sizeof file;
        installed_ = RegGetValueW(HKEY_LOCAL_MACHINE, kKey, kName, RRF_RT_REG_SZ, nullptr, file,
                                  &size) == ERROR_SUCCESS;
        file_ = file;
        if (installed_) RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKey, kName);
    }
    ~EmojiFontHidden() {
        if (installed_)
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKey, kName, REG_SZ, file_.c_str(),
                            DWORD((file_.size() + 1) * sizeof(wchar_t)));
    }
    EmojiFontHidden(const EmojiFontHidden&) = delete;
    EmojiFontHidden& operator=(const EmojiFontHidden&) = delete;
    bool was_installed() const { return installed_; }

  private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    static constexpr const wchar_t* kName = L"Segoe UI Emoji (TrueType)";
    bool installed_ = false;
    std::wstring file_;
};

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
    // The block in a new cell: the tray paints a changed icon over the old one.
    void fresh_block(const std::string& begin) {
        ASSERT_NO_FATAL_FAILURE(block({"TRAYREMOVE"}));
        ASSERT_TRUE(wait_until([] { return first_cell() == nullptr; }));
        ASSERT_NO_FATAL_FAILURE(block({begin, "TRAYEND"}));
        ASSERT_NE(wait_cell(), nullptr);
        ASSERT_NO_FATAL_FAILURE(ui_barrier());
    }
    // Every command sent before has run on the UI thread once PERMCHK, answered
    // there, is back: the tray delivers clicks to the owner window with sent
    // messages, which overtake posted work.
    void ui_barrier() {
        const std::string id = "ui" + std::to_string(++barriers_);
        ASSERT_NO_FATAL_FAILURE(send("PERMCHK " + id + " camera"));
        ASSERT_TRUE(lines.wait_for("GOT " + id + " {\"status\":\"granted\"}")) << lines.text();
    }
    int barriers_ = 0;
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const auto& line : lines.from(0))
            if (line.starts_with("TRAY") || line.starts_with("NOTIFYCLICK")) out.push_back(line);
        return out;
    }
};

// The callback message straight to the owner window: a balloon click reports
// the last notification (none yet: an empty id); other notices report nothing.
TEST(Tray, CallbacksWithoutAnIcon) {
    LaunchedApp a("tray-callbacks");
    ASSERT_NO_FATAL_FAILURE(a.start({.title = kTitle, .main_window = false}));
    a.collect_wire();
    ASSERT_TRUE(a.wait_started().value_or("").starts_with("SYS theme "));
    HWND owner = a.launcher->wait_window(L"ZelkorHost", kTitle);
    ASSERT_NE(owner, nullptr);
    for (LPARAM notice : {0x200, 0x201, 0x402, 0x405})
        ASSERT_TRUE(PostMessageW(owner, 0x8002, 1, notice));
    ASSERT_TRUE(PostMessageW(owner, 0x8002, 1, 0x202)); // left button up, no menu
    ASSERT_TRUE(a.lines.wait_for("TRAYCLICK")) << a.lines.text();
    std::vector<std::string> events;
    for (const auto& line : a.lines.from(0))
        if (!line.starts_with("SYS ")) events.push_back(line);
    EXPECT_EQ(events, (std::vector<std::string>{"NOTIFYCLICK ", "TRAYCLICK"}));
    a.quit();
}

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
    a.ui_barrier();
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
    a.ui_barrier();
    ASSERT_NO_FATAL_FAILURE(a.expect_menu_then_cancel(false));
    ASSERT_NO_FATAL_FAILURE(a.expect_menu_then_cancel(true));

    // A last click without a menu: whatever the dismissed menus sent is in by then.
    ASSERT_NO_FATAL_FAILURE(a.block({"TRAYBEGIN App", "TRAYEND"}));
    a.ui_barrier();
    ASSERT_NO_FATAL_FAILURE(click_cell(false));
    ASSERT_TRUE(a.lines.wait_count("TRAYCLICK", 2))
        << a.lines.text() << " menu open: " << (open_menu() != nullptr);
    EXPECT_EQ(a.events(), (std::vector<std::string>{"TRAYCLICK", "TRAY open", "TRAYCLICK"}));
    a.quit();
}

// A block that arrives while the menu is open (a progress tooltip) runs inside
// the menu's loop: the open menu still delivers what the user chose, and the
// block's menu is the one the next click opens. A removal while it is open
// withdraws the choice.
TEST(PrefixWideTray, ABlockWhileTheMenuIsOpenKeepsTheChoice) {
    Tray a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(
        a.block({"TRAYBEGIN App\t\t1\tProgress 10%", "ITEM open\tOpen", "TRAYEND"}));
    ASSERT_NE(wait_cell(), nullptr);
    a.ui_barrier();
    ASSERT_NO_FATAL_FAILURE(click_cell(true));
    ASSERT_TRUE(wait_until([] { return open_menu() != nullptr; })) << "no tray menu opened";
    for (const char* progress : {"20%", "30%"})
        ASSERT_NO_FATAL_FAILURE(a.block({std::string("TRAYBEGIN App\t\t1\tProgress ") + progress,
                                         "ITEM later\tLater", "ITEM open\tOpen", "TRAYEND"}));
    a.ui_barrier();
    ASSERT_NE(open_menu(), nullptr) << "the open menu was closed under the user";
    press(VK_DOWN);
    press(VK_RETURN);
    ASSERT_TRUE(a.lines.wait_for("TRAY open")) << a.lines.text();
    ASSERT_TRUE(wait_until([&] { return menu_loop_over(a.owner); }));

    ASSERT_NO_FATAL_FAILURE(click_cell(true));
    ASSERT_TRUE(wait_until([] { return open_menu() != nullptr; })) << "the new menu never opened";
    press(VK_DOWN);
    press(VK_RETURN);
    ASSERT_TRUE(a.lines.wait_for("TRAY later")) << a.lines.text();
    ASSERT_TRUE(wait_until([&] { return menu_loop_over(a.owner); }));

    ASSERT_NO_FATAL_FAILURE(click_cell(true));
    ASSERT_TRUE(wait_until([] { return open_menu() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(a.block({"TRAYREMOVE"}));
    a.ui_barrier();
    press(VK_DOWN);
    press(VK_RETURN);
    ASSERT_TRUE(wait_until([&] { return menu_loop_over(a.owner); }));
    a.ui_barrier();
    EXPECT_EQ(a.events(), (std::vector<std::string>{"TRAY open", "TRAY later"}));
    a.quit();
}

// Role items stay out of the tray menu: a block of nothing else has no menu,
// so the right button clicks.
TEST(PrefixWideTray, ABlockOfOnlyRoleItemsHasNoMenu) {
    Tray a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(
        a.block({"TRAYBEGIN App", "ROLEITEM standard", "ROLEITEM copy", "TRAYEND"}));
    ASSERT_NE(wait_cell(), nullptr);
    a.ui_barrier();
    ASSERT_NO_FATAL_FAILURE(click_cell(true));
    ASSERT_TRUE(a.lines.wait_for("TRAYCLICK")) << a.lines.text();
    EXPECT_EQ(open_menu(), nullptr);
    a.quit();
}

// Wine's tray paints its cells white, so a white glyph shows only by its
// anti-aliased grey edges: the dark theme is told by the absence of any dark
// pixel while something is drawn.
TEST(PrefixWideTray, EmojiIconFollowsTheTaskbarThemeAndNeedsItsFont) {
    const std::string emoji_block = "TRAYBEGIN App\temoji:\xe2\x98\xba\t1\tRunning";
    TaskbarTheme theme(1);
    std::vector<std::uint32_t> reference; // the default application icon's cell
    {
        Tray a;
        ASSERT_NO_FATAL_FAILURE(a.start());
        ASSERT_NO_FATAL_FAILURE(a.fresh_block("TRAYBEGIN App\tsf:star.fill"));
        ASSERT_TRUE(wait_until([&] {
            auto before = cell_pixels();
            reference = cell_pixels();
            return painted(reference) && drawn_count(reference) > 0 && reference == before;
        })) << "the default icon never showed";

        ASSERT_NO_FATAL_FAILURE(a.fresh_block(emoji_block));
        EXPECT_TRUE(wait_until([] {
            const auto pixels = cell_pixels();
            return painted(pixels) && count_of(pixels, 0x000000) >= 5;
        })) << "a light taskbar gets a black glyph";
        EXPECT_NE(cell_pixels(), reference);

        TaskbarTheme::set(0);
        ASSERT_NO_FATAL_FAILURE(a.fresh_block(emoji_block));
        EXPECT_TRUE(wait_until([] {
            const auto pixels = cell_pixels();
            return painted(pixels) && drawn_count(pixels) >= 10;
        })) << "the dark taskbar's glyph never showed";
        EXPECT_EQ(dark_count(cell_pixels()), 0u) << "a dark taskbar gets a white glyph";
        a.quit();
    }
    // A launcher started while the prefix has no font of the family.
    EmojiFontHidden hidden;
    ASSERT_TRUE(hidden.was_installed());
    Tray b;
    ASSERT_NO_FATAL_FAILURE(b.start());
    ASSERT_NO_FATAL_FAILURE(b.fresh_block(emoji_block));
    EXPECT_TRUE(wait_until([&] { return cell_pixels() == reference; }))
        << "without the font the default icon shows: " << cell_pixels().size() << " pixels, "
        << drawn_count(cell_pixels()) << " drawn, " << dark_count(cell_pixels()) << " dark; the "
        << "default icon's " << drawn_count(reference) << " drawn, " << dark_count(reference)
        << " dark";
    b.quit();
}

// The icon (uID 1) of the owner window as another program sees it in the
// notification area: the test stands for a shell that lost or refused it.
bool shell_icon(DWORD message, HWND owner) {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof record;
    record.hWnd = owner;
    record.uID = 1;
    record.uFlags = NIF_ICON;
    record.hIcon = LoadIconW(nullptr, IDI_WARNING);
    return Shell_NotifyIconW(message, &record) != FALSE;
}

// What Explorer broadcasts once a new taskbar and notification area exist.
void taskbar_created() {
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

TEST(PrefixWideTray, AnIconTheShellLostOrRefusedComesBack) {
    const std::string block = "TRAYBEGIN App\temoji:\xe2\x98\xba\t1\tRunning";
    enum class Loss { lost, refused };
    enum class Back { taskbar_created, next_block };
    const struct {
        const char* what;
        Loss loss;
        Back back;
    } cases[] = {
        {"lost when the shell restarted, re-added on TaskbarCreated", Loss::lost,
         Back::taskbar_created},
        {"refused when first added, added on TaskbarCreated", Loss::refused, Back::taskbar_created},
        {"refused when first added, added by the next block", Loss::refused, Back::next_block},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tray a;
        ASSERT_NO_FATAL_FAILURE(a.start());
        std::vector<std::uint32_t> shown;
        if (c.loss == Loss::lost) {
            ASSERT_NO_FATAL_FAILURE(a.block({block, "ITEM open\tOpen", "TRAYEND"}));
            ASSERT_NE(wait_cell(), nullptr);
            ASSERT_TRUE(wait_until([&] {
                const auto before = cell_pixels();
                shown = cell_pixels();
                return painted(shown) && drawn_count(shown) > 0 && shown == before;
            })) << "the block's icon never showed";
            ASSERT_TRUE(shell_icon(NIM_DELETE, a.owner));
        } else {
            // The shell already has an icon of that identity: adding fails.
            ASSERT_TRUE(shell_icon(NIM_ADD, a.owner));
            ASSERT_NE(wait_cell(), nullptr);
            ASSERT_NO_FATAL_FAILURE(a.block({block, "ITEM open\tOpen", "TRAYEND"}));
            ASSERT_NO_FATAL_FAILURE(a.ui_barrier());
            ASSERT_TRUE(shell_icon(NIM_DELETE, a.owner));
        }
        ASSERT_TRUE(wait_until([] { return first_cell() == nullptr; }));

        if (c.back == Back::taskbar_created) {
            taskbar_created();
        } else {
            ASSERT_NO_FATAL_FAILURE(a.block({block, "ITEM open\tOpen", "TRAYEND"}));
        }
        ASSERT_NE(wait_cell(), nullptr) << "the icon never came back";
        EXPECT_TRUE(wait_until([&] {
            const auto pixels = cell_pixels();
            return painted(pixels) && drawn_count(pixels) > 0 && (shown.empty() || pixels == shown);
        })) << "the icon shown again is not the block's";
        ASSERT_NO_FATAL_FAILURE(a.ui_barrier());
        ASSERT_NO_FATAL_FAILURE(a.expect_menu_then_cancel(true));
        a.quit();
        ASSERT_TRUE(wait_until([] { return first_cell() == nullptr; })) << "the icon goes at exit";
    }
}

} // namespace
