#include "launcher/command_line.h"

#include <gtest/gtest.h>

namespace zelkor::launcher {
namespace {

using Args = std::vector<std::string>;

TEST(ModeSelection, RulesInOrder) {
    const struct {
        Args in;
        LaunchMode mode;
    } cases[] = {
        {{"z", "--embed-icon", "a.exe", "b.png"}, LaunchMode::embed_icon},
        {{"z"}, LaunchMode::usage},
        {{"z", "page.html"}, LaunchMode::usage},
        {{"z", "--spawn"}, LaunchMode::usage}, // too few operands comes first
        {{"z", "--spawn", "prog"}, LaunchMode::spawn},
        {{"z", "--run", "prog", "x"}, LaunchMode::run},
        {{"z", "--open", "p"}, LaunchMode::normal}, // argc 3 is always normal
        {{"z", "--open", "p", "app.exe"}, LaunchMode::open},
        {{"z", "--open", "p", "app.exe", "x", "y"}, LaunchMode::open},
        {{"z", "--handoff", "p", "line"}, LaunchMode::handoff},
        {{"z", "--handoff", "p", "line", "more"}, LaunchMode::normal},
        {{"z", "--embed-icon", "a.exe"}, LaunchMode::normal},
        {{"z", "--embed-icon", "a", "b", "c"}, LaunchMode::normal},
        {{"z", "page.html", "\\\\.\\pipe\\x"}, LaunchMode::normal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_launch_mode(c.in).mode, c.mode) << c.in.size() << " " << c.in.back();
}

TEST(ModeSelection, NormalOperandsAndDefaults) {
    auto c = choose_launch_mode({"z", "https://x/", "\\\\.\\pipe\\p"});
    EXPECT_EQ(c.normal.target, "https://x/");
    EXPECT_EQ(c.normal.pipe_name, "\\\\.\\pipe\\p");
    EXPECT_EQ(c.normal.title, "zelkor");
    EXPECT_EQ(c.normal.width, 960);
    EXPECT_EQ(c.normal.height, 640);
    EXPECT_EQ(c.normal.version, "0.0.0");

    c = choose_launch_mode({"z", "--embed-icon", "a", "b", "c"});
    EXPECT_EQ(c.normal.target, "--embed-icon");
    EXPECT_EQ(c.normal.pipe_name, "a");
    EXPECT_EQ(c.normal.title, "b");
    EXPECT_EQ(c.normal.width, 960); // "c" does not parse

    c = choose_launch_mode({"z", "t", "p", "App", "1024x768", "1.2.3", "ignored"});
    EXPECT_EQ(c.normal.title, "App");
    EXPECT_EQ(c.normal.width, 1024);
    EXPECT_EQ(c.normal.height, 768);
    EXPECT_EQ(c.normal.version, "1.2.3");

    c = choose_launch_mode({"z", "--open", "pipe", "C:\\app.exe", "C:\\x.txt", "extra"});
    EXPECT_EQ(c.instance_pipe, "pipe");
    EXPECT_EQ(c.app_exe, "C:\\app.exe");
    EXPECT_EQ(c.open_argument, "C:\\x.txt");
}

TEST(ReadSize, PartialReadsKeepTheRest) {
    const struct {
        const char* in;
        int w, h;
    } cases[] = {
        {"800x600", 800, 600}, {"800", 800, 640}, {"abc", 960, 640}, {"800y600", 800, 640},
        {" 12x 34", 12, 34},   {"-5x7", -5, 7},   {"", 960, 640},    {"x600", 960, 640},
    };
    for (const auto& c : cases) {
        int w = 960, h = 640;
        read_size(c.in, w, h);
        EXPECT_EQ(w, c.w) << c.in;
        EXPECT_EQ(h, c.h) << c.in;
    }
}

TEST(Targets, UrlOnlyForExactLowerCaseSchemes) {
    EXPECT_TRUE(is_url_target("http://a"));
    EXPECT_TRUE(is_url_target("https://a"));
    EXPECT_FALSE(is_url_target("HTTP://a"));
    EXPECT_FALSE(is_url_target("file:///c:/x.html"));
    EXPECT_FALSE(is_url_target("C:\\app\\index.html"));
}

TEST(Usage, NamesTheProgramTwice) {
    EXPECT_EQ(usage_text("z.exe"),
              "usage: z.exe <html-file-or-url> <pipe-name> [title] [WxH] [version]\n"
              "       z.exe --embed-icon <exe> <png>\n");
}

TEST(OpenHandoffLine, ThreeShapes) {
    auto none = [](std::string_view) { return false; };
    auto all = [](std::string_view) { return true; };
    EXPECT_EQ(open_handoff_line("", none), "{\"activate\":true}\n");
    EXPECT_EQ(open_handoff_line("C:\\x.txt", none), "{\"paths\":[\"C:\\\\x.txt\"]}\n");
    EXPECT_EQ(open_handoff_line("rel/x y.txt", none), "{\"paths\":[\"rel/x y.txt\"]}\n");
    EXPECT_EQ(open_handoff_line("https://a/b", none), "{\"url\":\"https://a/b\"}\n");
    EXPECT_EQ(open_handoff_line("C://windows", all), "{\"paths\":[\"C://windows\"]}\n");
    EXPECT_EQ(open_handoff_line("a\"b", none), "{\"paths\":[\"a\\\"b\"]}\n");
}

TEST(AppWorkingFolder, BeforeTheLastSeparator) {
    EXPECT_EQ(app_working_folder("C:\\apps\\x\\app.exe"), "C:\\apps\\x");
    EXPECT_EQ(app_working_folder("C:/apps/x\\y/app.exe"), "C:/apps/x\\y");
    EXPECT_EQ(app_working_folder("app.exe"), "app.exe");
}

TEST(QuoteArgument, QuotesOnlyWhenNeeded) {
    const struct {
        std::wstring in, out;
    } cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"a b", L"\"a b\""},
        {L"a\tb", L"\"a\tb\""},
        {L"say \"x\"", L"\"say \\\"x\\\"\""},
        {L"C:\\dir with space\\", L"\"C:\\dir with space\\\\\""},
        {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
        {L"no\\space\\", L"no\\space\\"},
        {L"back\\slash in", L"\"back\\slash in\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quote_argument(c.in), c.out);
    EXPECT_EQ(join_child_command_line({L"z", L"--run", L"prog", L"a b", L""}, 2),
              L"prog \"a b\" \"\"");
}

} // namespace
} // namespace zelkor::launcher
