// The app icon of ZELKOR_ICON through the real launcher: the main window, and a
// secondary window when there is no main window, carry the file's icons. Wine
// answers WM_GETICON from another process with 0, so the stand-in runtime,
// loaded inside the launcher, reads the icons there and reports them.
#include <gtest/gtest.h>

#include <cstdio>

#include "report_log.h"
#include "standin.h"

using namespace peer;
using namespace peer::standin;

namespace {

std::string hwnd_text(HWND window) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    return buf;
}

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// One icon as the stand-in reports it: "<w>x<h>@0x<AARRGGBB centre>", or "-".
struct reported_icon {
    std::string size = "-";
    std::string centre;
};

reported_icon parse_icon(const std::optional<std::string>& field) {
    if (!field) return {};
    const auto at = field->find('@');
    return {field->substr(0, at), at == std::string::npos ? "" : field->substr(at + 1)};
}

// A runtime with the stand-in registered, serving the wire and control pipes.
struct app {
    pipe_server wire{unique_pipe_name("app-icon")};
    control_server control{"app-icon"};
    report_log log{control};
    std::unique_ptr<process> launcher;

    void start(const std::wstring& title, const std::wstring& icon, bool main_window) {
        ASSERT_TRUE(wire.valid());
        ASSERT_TRUE(install_and_register("app-icon"));
        std::map<std::string, std::string> env{control.env(), {"ZELKOR_ICON", narrow(icon)}};
        std::vector<std::string> unset{"ZELKOR_PIPE_TOKEN"};
        if (main_window)
            unset.push_back("ZELKOR_NO_MAIN_WINDOW");
        else
            env["ZELKOR_NO_MAIN_WINDOW"] = "1";
        launcher = std::make_unique<process>(
            launcher_command({L"https://example.test/", widen(wire.name()), title, L"400x300"}),
            with_env(std::move(env), std::move(unset)));
        ASSERT_TRUE(launcher->started());
        ASSERT_TRUE(wire.accept(patience)) << "the launcher never connected";
        if (main_window) accept_runtime();
        // Start-up is over once the theme report arrives.
        const auto theme = wire.read_line(patience);
        ASSERT_TRUE(theme && theme->starts_with("SYS theme ")) << launcher->stderr_text();
    }
    // Without a main window the runtime is loaded for the first secondary window.
    void accept_runtime() {
        ASSERT_TRUE(control.accept(patience)) << "the launcher never loaded the runtime";
        log.start();
    }
    std::pair<reported_icon, reported_icon> icons_of(HWND window) {
        const std::string id = hwnd_text(window);
        EXPECT_TRUE(control.inject({"standin", "window-icons", id}));
        const auto line = log.wait_for({"standin", "window-icons", id});
        EXPECT_TRUE(line && line->size() == 5) << log.text();
        if (!line || line->size() != 5) return {};
        return {parse_icon((*line)[3]), parse_icon((*line)[4])};
    }
    void quit() {
        ASSERT_TRUE(wire.write_line("QUIT"));
        EXPECT_EQ(launcher->wait(), 0u) << launcher->stderr_text();
    }
};

HWND find_window(const wchar_t* window_class, const wchar_t* caption) {
    HWND found = nullptr;
    wait_until([&] { return (found = FindWindowW(window_class, caption)) != nullptr; });
    return found;
}

struct icon_case {
    const char* label;
    std::wstring path;
    std::string big, small;
    std::string centre; // of the big icon, when the case knows it
};

std::vector<icon_case> icon_cases() {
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

void expect_icons(app& a, HWND window, const icon_case& c) {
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
        app a;
        a.start(L"Icon main test", c.path, true);
        HWND main = find_window(nullptr, L"Icon main test");
        ASSERT_NE(main, nullptr);
        expect_icons(a, main, c);
        a.quit();
    }
}

TEST(AppIcon, SecondaryWindowsWithoutAMainWindowCarryTheIcon) {
    for (const auto& c : icon_cases()) {
        SCOPED_TRACE(c.label);
        app a;
        a.start(L"Icon hostless test", c.path, false);
        // Commands run in order, so once the second window exists the first has its icons.
        ASSERT_TRUE(a.wire.write("WINOPEN icon-first\nWINOPEN icon-second\n"));
        a.accept_runtime();
        ASSERT_NE(find_window(L"ZelkorSecondary", L"icon-second"), nullptr);
        HWND window = FindWindowW(L"ZelkorSecondary", L"icon-first");
        ASSERT_NE(window, nullptr);
        expect_icons(a, window, c);
        a.quit();
    }
}

} // namespace
