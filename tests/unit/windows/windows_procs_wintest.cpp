// The Win32 side of the window subsystem in this process: the screen list read
// from the real monitors, and the secondary window procedure's DPI memory and
// minimum track size on a real window.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "host/context.h"
#include "services/os/app_icon.h"
#include "tests/support/icon_probe.h"
#include "tests/support/message_pump.h"
#include "tests/support/installed_areas.h"
#include "tests/support/test_window.h"
#include "common/utf8.h"
#include "windows/screens_win.h"
#include "windows/secondary_windows.h"
#include "windows/window_ops_win.h"
#include "windows/window_procs.h"
#include "windows/window_state.h"

namespace {

using namespace zelkor::windows;

zelkor::host::Context& test_context() {
    return test_support::installed_areas();
}

// The constructor runs during static initialization, so the context is in place before the tests
// below run, including those that use the window procedure without asking for the context
// themselves.
struct WithContext {
    WithContext() { test_context(); }
} const g_with_context;

TEST(ScreensWin, ListAndJsonFollowTheMonitors) {
    const auto screens = enumerate_screens();
    ASSERT_FALSE(screens.empty());
    const Screen& first = screens.front();
    // The system metrics give the size of the primary monitor, whose origin is 0,0 in desktop
    // coordinates. The check therefore also demands that the primary monitor comes first in the
    // list.
    EXPECT_EQ(first.pixels,
              (Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    EXPECT_TRUE(first.primary);
    EXPECT_FALSE(first.device_name.empty());
    RECT work{};
    // SPI_GETWORKAREA reports the primary monitor's work area too, so it can be compared with the
    // first screen directly.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(first.work, rect_of(work));

    const std::string json = screens_json_now();
    // The text stops after the height without a closing brace, because further members follow
    // inside the pixels object.
    const std::string pixels = "\"pixels\":{\"width\":" + std::to_string(first.pixels.width()) +
                               ",\"height\":" + std::to_string(first.pixels.height());
    EXPECT_TRUE(json.starts_with("[{\"id\":0,")) << json;
    EXPECT_NE(json.find(pixels), std::string::npos) << json;
    EXPECT_NE(json.find("\"primary\":true"), std::string::npos) << json;
}

// A window of the secondary procedure; registered windows get a record.
struct TestWindow : test_support::TestWindow {
    // An empty id leaves the window unregistered, which is enough for the DPI test. The minimum
    // size test needs a record, since its operations find the window by id.
    explicit TestWindow(std::string record_id = {})
        : test_support::TestWindow({.class_name = L"ZelkorSecondaryTest",
                                    .procedure = &secondary_window_proc,
                                    .caption = L"t",
                                    .width = 300,
                                    .height = 200}) {
        // The DPI cases start from this client size: 400 x 300 at factor 1.5 must become 600 x
        // 450.
        set_client_size(window, {400, 300});
        if (!record_id.empty()) keep_record(std::move(record_id));
    }
};

TEST(SecondaryProc, DpiChangeKeepsTheLogicalClientSize) {
    const struct {
        bool remembered;
        double factor; // new DPI over the remembered one
        LONG width, height;
    } cases[] = {
        {true, 2.0, 800, 600},
        {true, 1.5, 600, 450},
        {false, 2.0, 0, 0}, // no memory: only the suggested rectangle counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        TestWindow t;
        // Taken from the window rather than assumed to be 96, so the factors hold on a monitor of
        // any scale.
        const unsigned old_dpi = dpi_from_scale(window_scale(t.window));
        if (c.remembered) {
            // This message comes ahead of the DPI change and gives the procedure its memory.
            // Skipping it is what makes the third case fall back to the suggested size.
            SIZE proposed{};
            SendMessageW(t.window, WM_GETDPISCALEDSIZE, old_dpi,
                         reinterpret_cast<LPARAM>(&proposed));
        }
        // The new DPI is a whole number: 96 at factor 1.5 gives 144. WM_DPICHANGED carries it
        // twice, once for each axis.
        const auto new_dpi = static_cast<WORD>(std::lround(old_dpi * c.factor));
        // A 700 x 500 outer rectangle at 50,60. The position must be taken over in every case, the
        // size only when nothing was remembered.
        RECT suggested{50, 60, 50 + 700, 60 + 500};
        SendMessageW(t.window, WM_DPICHANGED, MAKEWPARAM(new_dpi, new_dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        RECT outer{};
        GetWindowRect(t.window, &outer);
        EXPECT_EQ(outer.left, 50);
        EXPECT_EQ(outer.top, 60);
        if (c.remembered) {
            EXPECT_EQ(t.client().cx, c.width);
            EXPECT_EQ(t.client().cy, c.height);
        } else {
            EXPECT_EQ(outer.right - outer.left, 700);
            EXPECT_EQ(outer.bottom - outer.top, 500);
        }
    }
}

TEST(SecondaryProc, MinimumTrackSizeFollowsMinsize) {
    TestWindow t("minsize-test");
    const double scale = window_scale(t.window);
    // Asks the procedure directly instead of resizing the window. The structure starts zeroed, so
    // the answer holds only what this one message wrote.
    const auto track = [&] {
        MINMAXINFO info{};
        SendMessageW(t.window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info.ptMinTrackSize;
    };
    // Read before any minsize is set; it is the value that a dimension of 0 must return to.
    const POINT system = track();
    // The cases run in order on one window, so each also shows that the previous minimum is
    // replaced. At scale 1.5, "minsize 300x200" must give 450 x 300, with nothing added for the
    // frame; "0x250" limits the height alone, and "0x0" lifts both limits.
    const struct {
        const char* op;
        LONG x, y;
    } cases[] = {
        {"minsize 300x200", std::lround(300 * scale), std::lround(200 * scale)},
        {"minsize 0x250", system.x, std::lround(250 * scale)},
        {"minsize 0x0", system.x, system.y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        apply_window_op("minsize-test", c.op);
        const POINT got = track();
        EXPECT_EQ(got.x, c.x);
        EXPECT_EQ(got.y, c.y);
    }
}

// A 16 x 16 icon file with one 32-bit image.
std::wstring write_icon_file() {
    std::string bytes;
    // Icon files are little-endian, so the low byte goes first; put32 builds on this by writing
    // its low half first.
    const auto put16 = [&](unsigned v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>((v >> 8) & 0xff);
    };
    const auto put32 = [&](unsigned v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    put16(0), put16(1), put16(1); // icon directory with one image
    // One 16-bit write fills two byte fields: 0x1010 is width 16 and height 16. The zero after it
    // covers the colour count and the reserved byte.
    put16(0x1010), put16(0);      // 16 x 16, no palette
    // One plane and 32 bits per pixel, then the image size and its offset. The size is 40 for the
    // header, 1024 for the pixels and 64 for the mask, 1128 in all. The offset is 22: a 6-byte
    // directory plus one 16-byte entry. Both must change if the image layout does.
    put16(1), put16(32), put32(40 + 16 * 16 * 4 + 16 * 4), put32(6 + 16);
    put32(40), put32(16), put32(32), put16(1), put16(32); // height covers both masks
    // The remaining six header fields are zero. With the 16 bytes written above they complete the
    // 40-byte header announced in its first field.
    for (int i = 0; i < 6; ++i)
        put32(0);
    // The top byte is the alpha, so every pixel is fully opaque.
    for (int i = 0; i < 16 * 16; ++i)
        put32(0xff3070c0);
    // The one-bit mask: 16 pixels take 2 bytes, but rows are padded to 4, which makes 64 bytes for
    // 16 rows. Zero bits mask nothing out.
    bytes.append(16 * 4, '\0');
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"zelkor-windows-test.ico";
    // The name is fixed and CREATE_ALWAYS replaces an earlier file, so repeated calls return the
    // same path with the same contents.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

// Without a main window nothing else gives a new window the app's icon; the
// window is torn down through WINCLOSE and its own WM_CLOSE.
TEST(SecondaryWindowsWin, IconOfTheSettingWithoutAMainWindowAndClose) {
    zelkor::host::Context& context = test_context();
    // The settings belong to the context shared by the whole test process and must be in place
    // before open_window, which has to pick the icon up from them.
    context.facts.settings.icon_path = zelkor::to_utf8(write_icon_file());
    context.facts.no_main_window = true;
    // Writes the same bytes to the same path again, so the expected icons come from the very file
    // the setting names.
    const zelkor::services::IconSet expected = zelkor::services::load_icon_set(write_icon_file());
    ASSERT_TRUE(expected);
    WinOpenRequest request;
    request.id = "icon-test";
    request.show = false;
    open_window(request);
    HWND window = window_of_id("icon-test");
    ASSERT_NE(window, nullptr);
    const auto big = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    // Icons are compared by pixel width, since separately loaded icons have different handles. An
    // unreadable icon counts as 0.
    const auto width_of = [](HICON icon) {
        const auto image = icon_probe::read_icon(icon);
        return image ? image->width : 0;
    };
    EXPECT_EQ(width_of(big), width_of(expected.big_icon()));
    EXPECT_EQ(width_of(small), width_of(expected.small_icon()));
    EXPECT_FALSE(IsWindowVisible(window));

    close_window("main"); // never the main (here: host) window
    close_window("icon-test");
    // The window goes away only as its messages are handled, so the test pumps them until the
    // record is gone, then checks both the record and the handle.
    peer::pump_until([] { return !registry().contains("icon-test"); });
    EXPECT_FALSE(registry().contains("icon-test"));
    EXPECT_FALSE(IsWindow(window));
    // Put back because later tests in the process share this context.
    context.facts.no_main_window = false;
}

} // namespace
