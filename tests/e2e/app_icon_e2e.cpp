// The app icon of ZELKOR_ICON through the real launcher: the main window, and a
// secondary window when there is no main window, carry the file's icons. Wine
// answers WM_GETICON from another process with 0, so the stand-in runtime,
// loaded inside the launcher, reads the icons there and reports them.
#include <gtest/gtest.h>

#include "app_with_standin.h"
#include "window_probe.h"

using namespace peer;
using namespace peer::standin;

namespace {

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// One icon as the stand-in reports it: "<w>x<h>@0x<AARRGGBB centre>", or "-".
struct ReportedIcon {
    std::string size = "-";
    std::string centre;
};

ReportedIcon parse_icon(const std::optional<std::string>& field) {
    if (!field) return {};
    const auto at = field->find('@');
    return {field->substr(0, at), at == std::string::npos ? "" : field->substr(at + 1)};
}

// A runtime with the stand-in registered, serving the wire and control pipes.
struct App : AppWithStandin {
    App() : AppWithStandin("app-icon") {}

    void start(const std::wstring& title, const std::wstring& icon, bool main_window) {
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start({.title = title,
                                                       .size = L"400x300",
                                                       .env = {{"ZELKOR_ICON", narrow(icon)}},
                                                       .main_window = main_window}));
        const auto theme = wait_started();
        ASSERT_TRUE(theme && theme->starts_with("SYS theme ")) << launcher->stderr_text();
    }
    std::pair<ReportedIcon, ReportedIcon> icons_of(HWND window) {
        const std::string id = hwnd_text(window);
        EXPECT_TRUE(control.inject({"standin", "window-icons", id}));
        const auto line = log.wait_for({"standin", "window-icons", id});
        EXPECT_TRUE(line && line->size() == 5) << log.text();
        if (!line || line->size() != 5) return {};
        return {parse_icon((*line)[3]), parse_icon((*line)[4])};
    }
};

struct IconCase {
    const char* label;
    std::wstring path;
    std::string big, small;
    std::string centre; // of the big icon, when the case knows it
};

std::vector<IconCase> icon_cases() {
    const std::wstring folder = scratch_folder("app-icon");
    const std::wstring garbage = folder + L"garbage.png";
    EXPECT_TRUE(write_file(garbage, "not an image"));
    return {
        // One GDI+ icon at the PNG's own size for both; its pixels are all 0xff2090d0.
        {"png", windows_path(ZELKOR_TEST_PNG_ICON), "48x48", "48x48", "0xff2090d0"},
        {"ico", windows_path(ZELKOR_TEST_ICO),
         size_text(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)),
         size_text(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)), ""},
        {"missing", folder + L"missing.png", "-", "-", ""},
        {"undecodable", garbage, "-", "-", ""},
    };
}

void expect_icons(App& a, HWND window, const IconCase& c) {
    const auto [big, small] = a.icons_of(window);
    EXPECT_EQ(big.size, c.big);
    EXPECT_EQ(small.size, c.small);
    if (!c.centre.empty()) {
        EXPECT_EQ(big.centre, c.centre);
    }
}

TEST(AppIcon, MainWindowCarriesTheIconOnceStarted) {
    for (const auto& c : icon_cases()) {
        SCOPED_TRACE(c.label);
        App a;
        a.start(L"Icon main test", c.path, true);
        HWND main = a.launcher->wait_window(nullptr, L"Icon main test");
        ASSERT_NE(main, nullptr);
        expect_icons(a, main, c);
        a.quit();
    }
}

TEST(AppIcon, SecondaryWindowsWithoutAMainWindowCarryTheIcon) {
    for (const auto& c : icon_cases()) {
        SCOPED_TRACE(c.label);
        App a;
        a.start(L"Icon hostless test", c.path, false);
        // Commands run in order, so once the second window exists the first has its icons.
        ASSERT_TRUE(a.wire.write("WINOPEN icon-first\nWINOPEN icon-second\n"));
        ASSERT_NO_FATAL_FAILURE(a.accept_runtime());
        ASSERT_NE(a.wait_secondary(L"icon-second"), nullptr);
        HWND window = a.launcher->find_window(L"ZelkorSecondary", L"icon-first");
        ASSERT_NE(window, nullptr);
        expect_icons(a, window, c);
        a.quit();
    }
}

} // namespace
