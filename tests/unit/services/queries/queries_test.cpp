#include "services/queries/query_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelkor::queries {
namespace {

// A primary 1920 x 1080 screen at 100 % and, to its right, one at 150 %.
std::vector<Screen> two_screens() {
    std::vector<Screen> screens{
        windows::make_screen(11, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true, "A"),
        windows::make_screen(22, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 1.5, false, "B")};
    windows::layout_screens(screens);
    return screens;
}

TEST(QueryWindows, MainFirstThenRegisteredIdsQuoted) {
    const std::vector<std::string> none, some{"a", "b\"c"};
    EXPECT_EQ(windows_json(true, none), R"(["main"])");
    EXPECT_EQ(windows_json(false, none), "[]");
    EXPECT_EQ(windows_json(false, some), R"(["a","b\"c"])");
    EXPECT_EQ(windows_json(true, some), R"(["main","a","b\"c"])");
}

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
        window_state_json(f),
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
    const std::string json = window_state_json(f);
    // Without a screen the pixel origin over the scale: -301 / 1.5 rounds to -201.
    EXPECT_TRUE(json.starts_with(R"({"x":-201,"y":-2,"width":0,"height":0,)")) << json;
    for (
        std::string_view part :
        {R"("minimized":true,"visible":false,"focused":true,"alwaysOnTop":true,"resizable":false,)",
         R"("clickThrough":false,"level":"normal")", R"("frame":true,"windowControls":[],)",
         R"("screen":{"width":1280,"height":720,"scale":1.00},"screenId":0,)",
         R"("local":{"x":0,"y":0},"pixels":{"x":0,"y":0,"width":0,"height":0}})"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;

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
        EXPECT_NE(window_state_json(f).find(text), std::string::npos) << text;
    }
}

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

TEST(QueryFgscreen, BareIndexOrNull) {
    EXPECT_EQ(fgscreen_text(std::nullopt), "null");
    EXPECT_EQ(fgscreen_text(0), "0");
    EXPECT_EQ(fgscreen_text(2), "2");
}

TEST(QueryIdle, UnsignedTickDifferenceInSeconds) {
    const struct {
        std::uint32_t now, last;
        std::string_view expected;
    } cases[] = {
        {5000, 3000, R"({"seconds":2.000})"},
        {1234, 0, R"({"seconds":1.234})"},
        {7, 7, R"({"seconds":0.000})"},
        {1500, 0xFFFFFC18, R"({"seconds":2.500})"}, // the tick count wrapped
    };
    for (const auto& c : cases)
        EXPECT_EQ(idle_json(c.now, c.last), c.expected) << c.now << " " << c.last;
}

TEST(QueryBattery, FromTheRawPowerStatus) {
    const struct {
        PowerStatus status;
        std::string_view expected;
    } cases[] = {
        {{0, 128, 100, 3600}, "null"},
        {{1, 255, 255, 0xFFFFFFFF}, "null"},
        {{1, 0x89, 50, 60}, "null"},
        {{0, 1, 80, 3600},
         R"({"percent":80,"charging":false,"plugged":false,"minutesRemaining":60})"},
        {{1, 9, 255, 0xFFFFFFFF},
         R"({"percent":null,"charging":true,"plugged":true,"minutesRemaining":null})"},
        {{255, 2, 0, 119},
         R"({"percent":0,"charging":false,"plugged":false,"minutesRemaining":1})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(battery_json(c.status), c.expected) << int(c.status.battery_flag);
}

TEST(QueryFrontmost, NameAfterTheLastSlashCutAtTheLastExe) {
    const struct {
        std::string_view path, name;
    } cases[] = {
        {R"(C:\Program Files\App\app.exe)", "app"},
        {"Z:/tmp/probe.EXE", "probe.EXE"},
        {R"(C:\a.exe\b.exe.exe)", "b.exe"},
        {R"(C:\dir.exe\tool)", "tool"},
        {R"(C:\mixed/dir\x.exe)", "x"},
        {R"(C:\a\app.exe.bak)", "app"},
        {"noslash.exe", "noslash"},
        {R"(C:\dir\)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frontmost_name(c.path), c.name) << c.path;
    EXPECT_EQ(frontmost_json(std::string("a \"b\""), 42),
              R"({"name":"a \"b\"","bundleId":null,"pid":42})");
    EXPECT_EQ(frontmost_json(std::nullopt, 7), R"({"name":null,"bundleId":null,"pid":7})");
}

TEST(QueryTrayRect, TopLeftLogicalSizeOverTheScale) {
    const auto screens = two_screens();
    const struct {
        Rect pixels;
        const Screen* screen;
        std::string_view expected;
    } cases[] = {
        {{1950, 1020, 1980, 1050}, &screens[1], R"({"x":1940,"y":680,"width":20,"height":20})"},
        {{1950, 1020, 1975, 1045}, &screens[1], R"({"x":1940,"y":680,"width":17,"height":17})"},
        {{100, 1040, 132, 1072}, &screens[0], R"({"x":100,"y":1040,"width":32,"height":32})"},
        {{-5, 7, 11, 23}, nullptr, R"({"x":-5,"y":7,"width":16,"height":16})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tray_rect_json(c.pixels, c.screen), c.expected) << c.expected;
}

TEST(QueryItem, AddressSplitsAtTheFirstColon) {
    const struct {
        std::string_view text, window, item;
    } cases[] = {
        {"w1:save", "w1", "save"}, {"w1", "w1", ""}, {"w1:a:b", "w1", "a:b"},
        {":save", "", "save"},     {"", "", ""},
    };
    for (const auto& c : cases) {
        const ItemAddress a = item_address_of(c.text);
        EXPECT_EQ(a.window_id, c.window) << c.text;
        EXPECT_EQ(a.item_id, c.item) << c.text;
    }
    EXPECT_EQ(item_json(std::nullopt), R"({"exists":false})");
    EXPECT_EQ(item_json(ItemState{"Save \"all\"", true, false}),
              R"({"exists":true,"label":"Save \"all\"","checked":true,"enabled":false})");
}

} // namespace
} // namespace zelkor::queries
