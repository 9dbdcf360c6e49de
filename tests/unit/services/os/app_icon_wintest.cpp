// The app icon's loader on real files and a real window: a PNG decoded by GDI+
// (loaded at run time) gives one icon at its own size for both sizes, an .ico
// file its own big and small images, and a missing or undecodable file none.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "services/os/app_icon.h"
#include "tests/support/icon_probe.h"
#include "tests/support/test_window.h"
#include "tools/icon_images.h"

namespace {

using namespace zelkor::services;
using zelkor::UniqueIcon;
using zelkor::tools::icon_from_image_file;

constexpr std::uint32_t kPngColour = 0xff2090d0; // every pixel of the 48 x 48 fixture

std::wstring widen(const char* ascii) {
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

std::wstring temp_file(const wchar_t* name, const std::string& bytes) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

struct SizeOfIcon {
    int width, height;
    bool operator==(const SizeOfIcon&) const = default;
};

SizeOfIcon size_of(HICON icon) {
    const auto image = icon_probe::read_icon(icon);
    return image ? SizeOfIcon{image->width, image->height} : SizeOfIcon{0, 0};
}

TEST(AppIcon, ImageFileLoaderDecodesPngAtItsOwnSize) {
    const UniqueIcon icon = icon_from_image_file(widen(ZELKOR_TEST_PNG_ICON));
    const auto image = icon_probe::read_icon(icon.get());
    ASSERT_TRUE(image) << "GDI+ gave no icon for the PNG";
    EXPECT_EQ(image->width, 48);
    EXPECT_EQ(image->height, 48);
    EXPECT_EQ(image->centre, kPngColour);
}

TEST(AppIcon, SetsOfEachKindOfFile) {
    const SizeOfIcon big{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    const SizeOfIcon small{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)};
    const SizeOfIcon png{48, 48}, none{0, 0};
    const std::wstring garbage = temp_file(L"zelkor-app-icon-garbage.png", "not an image at all");
    const std::wstring empty = temp_file(L"zelkor-app-icon-empty.ico", "");
    const struct {
        const char* label;
        std::wstring path;
        SizeOfIcon big, small;
        bool own_small; // a second image for the small size
    } cases[] = {
        {"png", widen(ZELKOR_TEST_PNG_ICON), png, png, false},
        {"ico", widen(ZELKOR_TEST_ICO), big, small, true},
        {"missing", L"Z:\\no\\such\\folder\\icon.png", none, none, false},
        {"undecodable", garbage, none, none, false},
        {"empty ico", empty, none, none, false},
        {"folder", L"C:\\windows", none, none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const IconSet icons = load_icon_set(c.path);
        EXPECT_EQ(static_cast<bool>(icons), c.big != none);
        EXPECT_EQ(size_of(icons.big_icon()), c.big);
        EXPECT_EQ(size_of(icons.small_icon()), c.small);
        EXPECT_EQ(static_cast<bool>(icons.small), c.own_small);
    }
}

// WM_GETICON on a real window returns what was sent, for either kind of set.
TEST(AppIcon, WindowCarriesTheSetAfterSending) {
    for (const char* path : {ZELKOR_TEST_PNG_ICON, ZELKOR_TEST_ICO}) {
        SCOPED_TRACE(path);
        const IconSet icons = load_icon_set(widen(path));
        ASSERT_TRUE(icons);
        const test_support::TestWindow test_window({.class_name = L"ZelkorAppIconTest",
                                                    .caption = L"icon",
                                                    .left = 0,
                                                    .top = 0,
                                                    .width = 200,
                                                    .height = 100});
        HWND window = test_window.window;
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(icon_probe::window_icon(window, ICON_BIG), nullptr);
        send_window_icons(window, icons.big_icon(), icons.small_icon());
        EXPECT_EQ(icon_probe::window_icon(window, ICON_BIG), icons.big_icon());
        EXPECT_EQ(icon_probe::window_icon(window, ICON_SMALL), icons.small_icon());
    }
}

} // namespace
