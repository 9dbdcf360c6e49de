// The launcher splits its command line with shcore's CommandLineToArgvW; it
// must give exactly what shell32's does, argument 0 included.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "launcher/argument_split.h"

namespace zelkor {
namespace {

std::vector<std::wstring> shell32_split(const wchar_t* line) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line, &argc);
    if (!argv) return {};
    std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);
    return args;
}

TEST(ArgumentSplit, MatchesShell32) {
    const wchar_t* const lines[] = {
        L"prog.exe",
        L"\"C:\\Program Files\\app\\prog.exe\" page.html \\\\.\\pipe\\p",
        L"prog.exe --run \"two words\" \"trailing\\\\\" a\\\\\\\"b",
        L"prog.exe \"\" \"a\"\"b\" \"unclosed",
        L"C:\\dir\\prog.exe\ttab  spaces   \"\u00e9t\u00e9 \u4e2d\"",
        L"\"C:\\x\"y.exe rest",
        L"  leading.exe x",
    };
    for (const wchar_t* line : lines) {
        const auto ours = launcher::split_command_line(line);
        ASSERT_TRUE(ours.has_value()) << line;
        EXPECT_EQ(*ours, shell32_split(line)) << line;
    }
}

TEST(ArgumentSplit, ProcessCommandLine) {
    const auto ours = launcher::split_command_line(GetCommandLineW());
    ASSERT_TRUE(ours.has_value());
    EXPECT_FALSE(ours->empty());
    EXPECT_EQ(*ours, shell32_split(GetCommandLineW()));
}

} // namespace
} // namespace zelkor
