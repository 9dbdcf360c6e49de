// CAPTURE and THUMB through the real launcher (no main window): this test
// puts a window of a known colour on the display, has the launcher capture the
// screen, and decodes the PNG files it answers with.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <regex>
#include <vector>

#include "launched_app.h"
#include "message_pump.h"
#include "prefix_settings.h"
#include "tools/icon_images.h"

using namespace peer;

namespace {

using namespace Gdiplus::DllExports;

constexpr COLORREF kColour = RGB(0x1e, 0xa4, 0x5c);
// Towards the bottom right, away from where other tests' windows open.
constexpr RECT kPlace{1090, 650, 1250, 770};
const std::string kNoSuchDisplay = "{\"ok\":false,\"error\":\"no such display\"}";
const std::string kNoThumbnail = "{\"ok\":false,\"error\":\"no thumbnail\"}";

COLORREF screen_pixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF pixel = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return pixel;
}

// A topmost window filled with kColour at kPlace, kept until the test ends.
class ColourWindow {
  public:
    ColourWindow() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = brush_.get() ? static_cast<HBRUSH>(brush_.get()) : nullptr;
        wc.lpszClassName = L"CaptureTestColour";
        class_ = zelkor::register_window_class(wc);
        window_.reset(CreateWindowExW(
            WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"CaptureTestColour", L"capture colour",
            WS_POPUP | WS_VISIBLE, kPlace.left, kPlace.top, kPlace.right - kPlace.left,
            kPlace.bottom - kPlace.top, nullptr, nullptr, wc.hInstance, nullptr));
    }
    // The colour is on the screen itself, read back as any program reads it.
    bool shown() const {
        return window_ && pump_until([] {
                   return screen_pixel((kPlace.left + kPlace.right) / 2,
                                       (kPlace.top + kPlace.bottom) / 2) == kColour;
               });
    }

  private:
    zelkor::UniqueGdiObject brush_{CreateSolidBrush(kColour)};
    zelkor::UniqueWindowClass class_;
    zelkor::UniqueWindow window_;
};

struct PngReply {
    std::wstring path;
    UINT width = 0;
    UINT height = 0;
};

// The success reply's fields; nothing for any other reply.
std::optional<PngReply> png_reply_of(const std::string& json) {
    static const std::regex shape(
        R"re(\{"ok":true,"path":"((?:[^"\\]|\\.)*)","width":(\d+),"height":(\d+)\})re");
    std::smatch m;
    if (!std::regex_match(json, m, shape)) return std::nullopt;
    std::string path;
    const std::string quoted = m[1];
    for (std::size_t i = 0; i < quoted.size(); ++i)
        path += quoted[i] == '\\' && i + 1 < quoted.size() ? quoted[++i] : quoted[i];
    return PngReply{widen(path), static_cast<UINT>(std::stoul(m[2])),
                    static_cast<UINT>(std::stoul(m[3]))};
}

std::wstring temp_folder() {
    wchar_t folder[MAX_PATH + 1]{};
    GetTempPathW(MAX_PATH + 1, folder);
    return folder;
}

// The launcher without a main window, and the PNG files its replies name, which
// the test deletes when it ends.
class CaptureApp : public LaunchedApp {
  public:
    CaptureApp() : LaunchedApp("capture") {}
    ~CaptureApp() {
        for (const std::wstring& path : made_)
            DeleteFileW(path.c_str());
    }

    void start() {
        ASSERT_NO_FATAL_FAILURE(LaunchedApp::start({.title = L"Capture", .main_window = false}));
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }

    // The JSON of the reply to `line`, sent with reply id `id`.
    std::string ask(const std::string& id, const std::string& line) {
        send(line);
        const auto reply = wire.read_line();
        if (!reply) {
            ADD_FAILURE() << "no reply to " << line << "\n" << launcher->stderr_text();
            return {};
        }
        const std::string head = "GOT " + id + " ";
        EXPECT_TRUE(reply->starts_with(head)) << *reply;
        const std::string json = reply->starts_with(head) ? reply->substr(head.size()) : *reply;
        if (auto png = png_reply_of(json)) made_.push_back(png->path);
        return json;
    }

  private:
    std::vector<std::wstring> made_;
};

SIZE size_of(Gdiplus::GpImage* image) {
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    return {static_cast<LONG>(width), static_cast<LONG>(height)};
}

// The image of a PNG reply: it exists as a file of the name the launcher
// makes, in the temporary folder, and decodes to the reported size.
zelkor::tools::UniqueGdipImage checked_png(const std::string& json) {
    const auto reply = png_reply_of(json);
    if (!reply) {
        ADD_FAILURE() << "not a PNG reply: " << json;
        return {};
    }
    const std::size_t slash = reply->path.find_last_of(L'\\');
    const std::wstring folder = reply->path.substr(0, slash + 1);
    const std::wstring name = reply->path.substr(slash + 1);
    EXPECT_EQ(CompareStringOrdinal(folder.c_str(), -1, temp_folder().c_str(), -1, TRUE), CSTR_EQUAL)
        << narrow(reply->path);
    EXPECT_TRUE(std::regex_match(name, std::wregex(LR"(zkp[0-9A-Fa-f]{1,4}\.tmp\.png)")))
        << narrow(name);
    // The empty file the temporary name came with is gone again.
    EXPECT_FALSE(file_exists(reply->path.substr(0, reply->path.size() - 4)));
    EXPECT_TRUE(zelkor::tools::start_gdiplus());
    zelkor::tools::UniqueGdipImage image = zelkor::tools::load_image(reply->path);
    if (!image) {
        ADD_FAILURE() << "does not decode: " << narrow(reply->path);
        return {};
    }
    const SIZE size = size_of(image.get());
    EXPECT_EQ(static_cast<UINT>(size.cx), reply->width);
    EXPECT_EQ(static_cast<UINT>(size.cy), reply->height);
    return image;
}

COLORREF pixel_of(Gdiplus::GpImage* image, int x, int y) {
    Gdiplus::ARGB argb = 0;
    GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image), x, y, &argb);
    return RGB((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff);
}

// The whole 1280 x 800 display, with the test's window where it stands.
void expect_screen_with_window(const std::string& json) {
    const auto image = checked_png(json);
    ASSERT_TRUE(image);
    const SIZE size = size_of(image.get());
    EXPECT_EQ(size.cx, 1280);
    EXPECT_EQ(size.cy, 800);
    const POINT inside[] = {{kPlace.left, kPlace.top},
                            {kPlace.right - 1, kPlace.bottom - 1},
                            {(kPlace.left + kPlace.right) / 2, (kPlace.top + kPlace.bottom) / 2}};
    for (const POINT& p : inside)
        EXPECT_EQ(pixel_of(image.get(), p.x, p.y), kColour) << p.x << "," << p.y;
    const POINT outside[] = {{kPlace.left - 1, kPlace.top}, {kPlace.right, kPlace.bottom - 1}};
    for (const POINT& p : outside)
        EXPECT_NE(pixel_of(image.get(), p.x, p.y), kColour) << p.x << "," << p.y;
}

TEST(Capture, TheDisplayIsSavedAsAPngWithTheWindowsOnIt) {
    const ColourWindow window;
    ASSERT_TRUE(window.shown());
    CaptureApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // Without an index the first display is captured, as with index 0.
    expect_screen_with_window(a.ask("c1", "CAPTURE c1"));
    expect_screen_with_window(a.ask("c2", "CAPTURE c2 0"));
    a.quit();
}

TEST(Capture, AnIndexOfNoDisplayIsRefused) {
    CaptureApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    // One display under Xvfb: index 1 is the count itself.
    for (const char* index : {"1", "-1", "99", "-2147483648"})
        EXPECT_EQ(a.ask("n", std::string("CAPTURE n ") + index), kNoSuchDisplay) << index;
    a.quit();
}

TEST(Capture, EachCaptureIsANewFile) {
    CaptureApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    const auto first = png_reply_of(a.ask("a", "CAPTURE a"));
    const auto second = png_reply_of(a.ask("b", "CAPTURE b"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path, second->path);
    EXPECT_TRUE(file_exists(first->path));
    EXPECT_TRUE(file_exists(second->path));
    a.quit();
}

// Wine's shell answers every item with a 1 x 1 image, so this shows the path
// from the shell item to a PNG of the reported size, not the picture itself.
TEST(Thumb, AFileAndAFolderGiveAPngOfTheReportedSize) {
    const std::wstring folder = scratch_folder("capture thumb");
    const std::wstring file = folder + L"notes \u00e9.txt";
    ASSERT_TRUE(write_file(file, "some text\n"));
    CaptureApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    for (const std::wstring& path : {file, folder.substr(0, folder.size() - 1)}) {
        for (const char* size : {"\t64", ""}) {
            const std::string json = a.ask("t", "THUMB t " + wire_field(path) + size);
            const auto image = checked_png(json);
            EXPECT_TRUE(image) << narrow(path) << " " << json;
            const auto reply = png_reply_of(json);
            ASSERT_TRUE(reply);
            const UINT limit = *size ? 64 : 256;
            EXPECT_GE(reply->width, 1u);
            EXPECT_GE(reply->height, 1u);
            EXPECT_LE(reply->width, limit);
            EXPECT_LE(reply->height, limit);
        }
    }
    a.quit();
}

TEST(Thumb, APathThatDoesNotExistHasNoThumbnail) {
    const std::wstring missing = scratch_folder("capture thumb") + L"no such file.png";
    CaptureApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    EXPECT_EQ(a.ask("m", "THUMB m " + wire_field(missing) + "\t64"), kNoThumbnail);
    const std::wstring in_missing_folder = scratch_folder("capture thumb") + L"gone\\a.txt";
    EXPECT_EQ(a.ask("f", "THUMB f " + wire_field(in_missing_folder)), kNoThumbnail);
    // Without the space after the reply id the line is dropped: the next
    // request is the next reply.
    a.send("THUMB x");
    EXPECT_EQ(a.ask("m2", "THUMB m2 " + wire_field(missing)), kNoThumbnail);
    a.quit();
}

// PrefixWide: the scale is read by every process the prefix starts meanwhile.
// At 200 % the PNG still has the display's physical size and the window its
// physical place (this process read its scale before the change).
TEST(PrefixWide, CaptureAtTwiceTheScaleKeepsThePhysicalSize) {
    const ColourWindow window;
    ASSERT_TRUE(window.shown());
    DisplayDpi at_200_percent(192);
    CaptureApp a;
    ASSERT_NO_FATAL_FAILURE(a.start());
    expect_screen_with_window(a.ask("d", "CAPTURE d"));
    a.quit();
}

} // namespace
