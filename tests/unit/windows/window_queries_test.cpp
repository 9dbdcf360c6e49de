/*
 * Feeds hand-filled facts to the functions that turn window, mouse and screen state into JSON
 * text, and compares the result with literal strings. The facts are in physical pixels, while most
 * printed positions and sizes are logical ones, so the expected numbers come from dividing by a
 * scale and rounding. Both larger tests share one two-screen layout, in which the right-hand
 * screen has its own scale. That shows whether the distance from a screen's origin is scaled
 * rather than the whole desktop coordinate.
 */
#include "windows/window_query_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelkor::windows {
namespace {

// A primary 1920 x 1080 screen at 100 % and, to its right, one at 150 %.
std::vector<Screen> two_screens() {
    // The second screen is 1920 x 1080 pixels at 1.5, hence 1280 x 720 logical, and its logical
    // origin stays at x 1920. The first argument is the identifier that exact_screen looks up; the
    // JSON prints the index in this vector instead.
    std::vector<Screen> screens{
        make_screen(11, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true, "A"),
        make_screen(22, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 1.5, false, "B")};
    layout_screens(screens);
    return screens;
}

// The main window has no entry in the list of ids; the flag alone adds it in front. A quote inside
// an id must come out escaped, or the array would not parse.
TEST(QueryWindows, MainFirstThenRegisteredIdsQuoted) {
    const std::vector<std::string> none, some{"a", "b\"c"};
    EXPECT_EQ(windows_json(true, none), R"(["main"])");
    EXPECT_EQ(windows_json(false, none), "[]");
    EXPECT_EQ(windows_json(false, some), R"(["a","b\"c"])");
    EXPECT_EQ(windows_json(true, some), R"(["main","a","b\"c"])");
}

// Pixel left 2020 lies 100 pixels into the second screen: 100 / 1.5 rounds to 67, the local x, and
// 1920 + 67 gives x 1987. The plain width and height come from the client, 576 / 1.5 = 384, and
// the outer ones from the frame, 600 / 1.5 = 400. The pixels member keeps the unscaled offset and
// client size.
TEST(QueryWindowState, PrintsEveryMemberOnTheWindowsScreen) {
    const auto screens = two_screens();
    WindowFacts f;
    f.outer = {2020, 150, 2620, 600};
    f.client = {576, 420};
    f.scale = 1.5;
    f.monitor = screens[1].pixels;
    f.monitor_scale = 1.5;
    f.screens = screens;
    f.screen_index = exact_screen(screens, 22);
    f.fullscreen = true;
    f.visible = true;
    f.resizable = true;
    f.click_through = true;
    f.level = "floating";
    f.frame = false;
    f.system_menu = true;
    f.minimize_box = true;
    f.square_corners = true;
    EXPECT_EQ(
        window_facts_json(f),
        R"({"x":1987,"y":100,"width":384,"height":280,"outer":{"width":400,"height":300},)"
        R"("fullscreen":true,"minimized":false,"visible":true,"focused":false,)"
        R"("alwaysOnTop":false,"resizable":true,"clickThrough":true,"level":"floating",)"
        R"("allSpaces":false,"chrome":{"frame":false,"windowControls":["close","minimize"],)"
        R"("transparent":false,"vibrancy":null,"squareCorners":true,"acceptsFirstMouse":true},)"
        R"("screen":{"width":1280,"height":720,"scale":1.50},"screenId":1,)"
        R"("local":{"x":67,"y":100},"pixels":{"x":100,"y":150,"width":576,"height":420}})");
}

// The members that change with the screen match, the rounding and the flags.
TEST(QueryWindowState, WithoutAScreenAndEachFlag) {
    // Identifier 99 matches no screen, so screenId, local and pixels fall back to zeros. The
    // screen member still has a size, taken from the monitor rectangle over the window's scale,
    // 1920 / 1.5 = 1280, while the printed scale is monitor_scale.
    const auto screens = two_screens();
    WindowFacts f;
    f.outer = {-301, -3, 299, 447};
    f.client = {0, 0};
    f.scale = 1.5;
    f.monitor = screens[0].pixels;
    f.monitor_scale = 1.0;
    f.screens = screens;
    f.screen_index = exact_screen(screens, 99);
    ASSERT_FALSE(f.screen_index);
    f.minimized = true;
    f.focused = true;
    f.always_on_top = true;
    const std::string json = window_facts_json(f);
    // Without a screen the pixel origin over the scale: -301 / 1.5 rounds to -201.
    EXPECT_TRUE(json.starts_with(R"({"x":-201,"y":-2,"width":0,"height":0,)")) << json;
    for (
        std::string_view part :
        {R"("minimized":true,"visible":false,"focused":true,"alwaysOnTop":true,"resizable":false,)",
         R"("clickThrough":false,"level":"normal")", R"("frame":true,"windowControls":[],)",
         R"("screen":{"width":1280,"height":720,"scale":1.00},"screenId":0,)",
         R"("local":{"x":0,"y":0},"pixels":{"x":0,"y":0,"width":0,"height":0}})"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;

    // The system menu gates the whole list: without it the two box flags add nothing. With it,
    // close comes first, then minimize and maximize as their flags say.
    const struct {
        bool system_menu, minimize_box, maximize_box;
        std::string_view controls;
    } controls[] = {
        {false, true, true, "[]"},
        {true, false, false, R"(["close"])"},
        {true, false, true, R"(["close","maximize"])"},
        {true, true, true, R"(["close","minimize","maximize"])"},
    };
    for (const auto& c : controls) {
        f.system_menu = c.system_menu;
        f.minimize_box = c.minimize_box;
        f.maximize_box = c.maximize_box;
        const std::string text = "\"windowControls\":" + std::string(c.controls) + ",";
        EXPECT_NE(window_facts_json(f).find(text), std::string::npos) << text;
    }
}

// The cursor is scaled by its screen and the client point by the window's own scale, even when the
// cursor is on the 100 % screen. Cursor 2070 becomes 1920 + 150 / 1.5 = 2020, and client 599
// becomes 399. Client x 600 and y 400 are already outside, so the right and bottom edges do not
// belong to the client. Without a screen the cursor is printed unscaled and the screen member
// holds zeros with scale 1.00.
TEST(QueryMouse, LogicalOnTheCursorsScreenAndInsideTheClient) {
    const auto screens = two_screens();
    const struct {
        Point cursor, client;
        std::optional<std::size_t> screen;
        std::string_view expected;
    } cases[] = {
        {{2070, 300},
         {0, 0},
         1,
         R"({"x":2020,"y":200,"window":{"x":0,"y":0,"inside":true},)"
         R"("screen":{"id":1,"x":1920,"y":0,"width":1280,"height":720,"scale":1.50}})"},
        {{2070, 300},
         {599, 399},
         1,
         R"({"x":2020,"y":200,"window":{"x":399,"y":266,"inside":true},)"
         R"("screen":{"id":1,"x":1920,"y":0,"width":1280,"height":720,"scale":1.50}})"},
        {{10, 20},
         {600, 10},
         0,
         R"({"x":10,"y":20,"window":{"x":400,"y":7,"inside":false},)"
         R"("screen":{"id":0,"x":0,"y":0,"width":1920,"height":1080,"scale":1.00}})"},
        {{10, 20},
         {-1, 10},
         0,
         R"({"x":10,"y":20,"window":{"x":-1,"y":7,"inside":false},)"
         R"("screen":{"id":0,"x":0,"y":0,"width":1920,"height":1080,"scale":1.00}})"},
        {{10, 20},
         {5, 400},
         0,
         R"({"x":10,"y":20,"window":{"x":3,"y":267,"inside":false},)"
         R"("screen":{"id":0,"x":0,"y":0,"width":1920,"height":1080,"scale":1.00}})"},
        {{-7, 9},
         {3, 3},
         std::nullopt,
         R"({"x":-7,"y":9,"window":{"x":2,"y":2,"inside":true},)"
         R"("screen":{"id":0,"x":0,"y":0,"width":0,"height":0,"scale":1.00}})"},
    };
    for (const auto& c : cases) {
        MouseFacts f;
        f.cursor = c.cursor;
        f.client = c.client;
        f.client_size = {600, 400};
        f.window_scale = 1.5;
        f.screen_index = c.screen;
        f.screens = screens;
        EXPECT_EQ(mouse_json(f), c.expected);
    }
}

// Index 0 is a real screen and must stay distinct from a missing one.
TEST(QueryFgscreen, BareIndexOrNull) {
    EXPECT_EQ(fgscreen_text(std::nullopt), "null");
    EXPECT_EQ(fgscreen_text(0), "0");
    EXPECT_EQ(fgscreen_text(2), "2");
}

} // namespace
} // namespace zelkor::windows
