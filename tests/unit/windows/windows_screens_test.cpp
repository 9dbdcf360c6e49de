/*
 * Checks the arithmetic that joins monitors of different scales into one logical desktop, and the
 * lookups, conversions and JSON text built on it. The layout, lookup and conversion tests get
 * their screens from laid_out, which makes them from pixel rectangles and then positions them. The
 * JSON tests call make_screen themselves, as they need work areas and device names, and must run
 * layout_screens before the text is made. Everything works on given numbers, so no real monitor is
 * read.
 */
#include "windows/screens.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelkor::windows {
namespace {

struct Monitor {
    Rect pixels;
    double scale;
    bool primary;
};

// Handles count up from 1 in list order, which ScreenOfMonitor below depends on: the second
// monitor has handle 2. The work area equals the full rectangle, and the list keeps its order
// whichever screen is primary.
std::vector<Screen> laid_out(const std::vector<Monitor>& monitors) {
    std::vector<Screen> screens;
    std::uintptr_t handle = 1;
    for (const Monitor& m : monitors)
        screens.push_back(make_screen(handle++, m.pixels, m.pixels, m.scale, m.primary, ""));
    layout_screens(screens);
    return screens;
}

// Turns origin and size into edges, so a screen can be compared with the rectangles xywh makes.
Rect logical(const Screen& s) {
    return {s.x, s.y, s.x + s.width, s.y + s.height};
}

// The logical rectangle as x, y, width, height.
Rect xywh(int x, int y, int w, int h) {
    return {x, y, x + w, y + h};
}

// The root screen's origin is its pixel origin over its own scale: -2880,-1620 at 1.5 becomes
// -1920,-1080. A screen sharing an edge with a placed one is set against that edge, and its offset
// along the edge is divided by the placed screen's scale.
TEST(ScreenLayout, MixedScalesLineUpEdgeToEdge) {
    const struct {
        const char* name;
        std::vector<Monitor> monitors;
        // In screen order. In the chain, the third screen starts 300 pixels below the second,
        // which is 200 at scale 1.5, so y is 540 + 200 = 740, and x is 1920 + 1280 = 3200. With
        // two primaries, the second is placed at 1920 / 2 = 960, and the first ends there,
        // starting at 960 - 1920 = -960. The detached screen gets 5000 / 1.5, rounded to 3333.
        std::vector<Rect> expected;
    } cases[] = {
        {"100 % primary, 150 % to its right",
         {{{0, 0, 1920, 1080}, 1.0, true}, {{1920, 0, 3840, 1080}, 1.5, false}},
         {xywh(0, 0, 1920, 1080), xywh(1920, 0, 1280, 720)}},
        {"150 % to the left of a primary listed second",
         {{{-1920, 0, 0, 1080}, 1.5, false}, {{0, 0, 1920, 1080}, 1.0, true}},
         {xywh(-1280, 0, 1280, 720), xywh(0, 0, 1920, 1080)}},
        {"200 % stacked above, left-aligned",
         {{{0, 0, 1920, 1080}, 1.0, true}, {{0, -2160, 3840, 0}, 2.0, false}},
         {xywh(0, 0, 1920, 1080), xywh(0, -1080, 1920, 1080)}},
        {"125 % below, offset by half a screen",
         {{{0, 0, 1920, 1080}, 1.0, true}, {{960, 1080, 2880, 2160}, 1.25, false}},
         {xywh(0, 0, 1920, 1080), xywh(960, 1080, 1536, 864)}},
        {"negative origin primary at 150 %, 100 % to its right and lower",
         {{{-2880, -1620, 0, 0}, 1.5, true}, {{0, -1320, 1920, -240}, 1.0, false}},
         {xywh(-1920, -1080, 1920, 1080), xywh(0, -880, 1920, 1080)}},
        {"a chain: each offset counts at its neighbour's scale",
         {{{0, 0, 1920, 1080}, 1.0, true},
          {{1920, 540, 3840, 1620}, 1.5, false},
          {{3840, 840, 7680, 3000}, 2.0, false}},
         {xywh(0, 0, 1920, 1080), xywh(1920, 540, 1280, 720), xywh(3200, 740, 1920, 1080)}},
        {"a screen touching nothing keeps its pixel origin over its own scale",
         {{{0, 0, 1920, 1080}, 1.0, true}, {{5000, 100, 6920, 1180}, 1.5, false}},
         {xywh(0, 0, 1920, 1080), xywh(3333, 67, 1280, 720)}},
        {"corners touching is not an edge",
         {{{0, 0, 1920, 1080}, 1.0, true}, {{1920, 1080, 3840, 2160}, 1.5, false}},
         {xywh(0, 0, 1920, 1080), xywh(1280, 720, 1280, 720)}},
        {"no primary: the first screen is the root",
         {{{1000, 0, 2920, 1080}, 1.25, false}, {{2920, 0, 4840, 1080}, 1.0, false}},
         {xywh(800, 0, 1536, 864), xywh(2336, 0, 1920, 1080)}},
        {"two primaries: the last one is the root",
         {{{0, 0, 1920, 1080}, 1.0, true}, {{1920, 0, 3840, 1080}, 2.0, true}},
         {xywh(-960, 0, 1920, 1080), xywh(960, 0, 960, 540)}},
    };
    for (const auto& c : cases) {
        const auto screens = laid_out(c.monitors);
        // Stops the test on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(screens.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const Rect got = logical(screens[i]);
            EXPECT_EQ(got, c.expected[i])
                << c.name << ": screen " << i << " got " << got.left << "," << got.top << " "
                << got.width() << "x" << got.height();
        }
    }
    std::vector<Screen> none;
    layout_screens(none); // an empty list stays empty
    EXPECT_TRUE(none.empty());
}

// Distances are logical. In pair the right screen covers x 1920 to 3200 and y 0 to 720, so
// 1920,800 is 80 below it but lies on the left screen's edge. In apart, 150,50 is 50 from both
// screens and the earlier wins, while 151,50 is 51 from the first and 49 from the second.
TEST(ScreenLookup, NearestScreenPrefersContainmentThenDistanceThenOrder) {
    const auto pair =
        laid_out({{{0, 0, 1920, 1080}, 1.0, true}, {{1920, 0, 3840, 1080}, 1.5, false}});
    const auto apart = laid_out({{{0, 0, 100, 100}, 1.0, true}, {{200, 0, 300, 100}, 1.0, false}});
    const struct {
        // A pointer, so that one table can serve both layouts without copying them.
        const std::vector<Screen>* screens;
        double x, y;
        std::size_t expected;
    } cases[] = {
        {&pair, 100, 100, 0},
        // The left screen's right edge is not inside it.
        {&pair, 1920, 0, 1},
        {&pair, 1919.5, 10, 0},
        // On the left screen's edge (distance 0) beats 80 below the right one.
        {&pair, 1920, 800, 0},
        {&pair, 5000, 100, 1},
        {&pair, -50, 2000, 0},
        {&pair, 3199, 719, 1},
        // Equally far from both: the earlier screen.
        {&apart, 150, 50, 0},
        {&apart, 151, 50, 1},
        {&apart, 250, -1000, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearest_screen(*c.screens, c.x, c.y), c.expected) << c.x << "," << c.y;
    // With no screens there is no index to give, so callers must handle the empty result.
    EXPECT_EQ(nearest_screen({}, 0, 0), std::nullopt);
}

TEST(ScreenLookup, ScreenOfMonitorFallsBackToTheFirst) {
    const auto pair =
        laid_out({{{0, 0, 1920, 1080}, 1.0, true}, {{1920, 0, 3840, 1080}, 1.5, false}});
    EXPECT_EQ(screen_of_monitor(pair, 2), 1u);
    EXPECT_EQ(screen_of_monitor(pair, 1), 0u);
    // An unknown handle gives the first screen, so an index of 0 does not prove that the monitor
    // was found. An empty list gives no index at all.
    EXPECT_EQ(screen_of_monitor(pair, 77), 0u);
    EXPECT_EQ(screen_of_monitor({}, 1), std::nullopt);
}

TEST(ScreenConversion, LogicalToPixelsAndBack) {
    const auto screens = laid_out({{{0, 0, 1920, 1080}, 1.0, true},
                                   {{1920, 0, 3840, 1080}, 1.5, false},
                                   {{-2400, 0, 0, 1500}, 1.25, false},
                                   {{0, -2160, 3840, 0}, 2.0, false}});
    // Every logical point of every screen survives the trip to pixels and back.
    for (const Screen& s : screens)
        for (int dy = 0; dy < s.height; dy += 37)
            for (int dx = 0; dx < s.width; dx += 41) {
                // The trip is exact because every scale here is at least 1. Rounding to a pixel
                // errs by at most half a pixel, which at 1.25 is 0.4 of a logical unit, too little
                // to round back to a neighbour.
                const Point px = logical_to_pixel(s, s.x + dx, s.y + dy);
                ASSERT_EQ(pixel_to_logical(s, px.x, px.y), Point(s.x + dx, s.y + dy))
                    << "screen at " << s.x << "," << s.y << " point +" << dx << ",+" << dy;
            }

    // The offset from the screen's logical origin is scaled, rounded and added to its pixel
    // origin. For -1,10 on the 125 % screen, the offset 1919 becomes 2398.75, then 2399, and -2400
    // + 2399 is -1; 10 becomes 12.5, then 13. For 5000,200 the offset 3080 from the second screen
    // becomes 4620.
    const struct {
        double x, y;
        Point pixel;
        double scale;
    } cases[] = {
        {2000, 100, {1920 + 120, 150}, 1.5},
        {1921, 1, {1922, 2}, 1.5}, // 1.5 rounds away from zero
        {-1, 10, {-1, 13}, 1.25},  // the 125 % screen is logical -1920..0
        {-1920, 0, {-2400, 0}, 1.25},
        {10, -1080, {20, -2160}, 2.0},
        {100, 100, {100, 100}, 1.0},
        {5000, 200, {1920 + 4620, 300}, 1.5}, // beyond every screen: the nearest, extended
    };
    for (const auto& c : cases) {
        const PixelPoint p = logical_point_to_pixels(screens, c.x, c.y);
        EXPECT_EQ(p.point, c.pixel) << c.x << "," << c.y;
        EXPECT_EQ(p.scale, c.scale) << c.x << "," << c.y;
    }
    // Without screens the scale is 1 and the point is only rounded, halves going away from zero on
    // both sides: -2.5 to -3 and 2.5 to 3.
    const PixelPoint bare = logical_point_to_pixels({}, -2.5, 2.5);
    EXPECT_EQ(bare.point, Point(-3, 3));
    EXPECT_EQ(bare.scale, 1.0);
}

TEST(ScreensJson, ExactTextWithPathsNamesAndClones) {
    std::vector<Screen> screens{
        make_screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true, R"(\\.\DISPLAY1)"),
        make_screen(2, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1032}, 1.5, false, R"(\\.\DISPLAY2)"),
        make_screen(3, {-1280, 0, 0, 1024}, {-1280, 40, 0, 1024}, 1.25, false, R"(\\.\DISPLAY3)"),
    };
    // Needed before the text is made, because the logical positions depend on all the screens
    // together.
    layout_screens(screens);
    // Paths are matched to screens by device name, and the first match wins, so the clone entry
    // changes nothing. The second screen's path has no uid and no name: the uid falls back to the
    // device name, and the name to "Built-in display" because the path is internal. The third
    // screen has no path and uses its device name for both.
    const std::vector<DisplayPath> paths{
        {R"(\\.\DISPLAY1)", R"(\\?\DISPLAY#ABC#1)", "Dell \"U27\"", false},
        {R"(\\.\DISPLAY1)", "clone-path", "Clone", true}, // the same source again
        {R"(\\.\DISPLAY2)", "", "", true},
    };
    // The outer "visible" is in desktop coordinates, but the one inside "pixels" counts from the
    // screen's own corner: the third screen's work area starts at -1280,40 and is written there as
    // 0,40. Logical sizes are rounded: 1024 / 1.25 gives 819 and 984 / 1.25 gives 787. Backslashes
    // and quotes are escaped.
    const std::string expected =
        R"([{"id":0,"uid":"\\\\?\\DISPLAY#ABC#1","name":"Dell \"U27\"",)"
        R"("x":0,"y":0,"width":1920,"height":1080,)"
        R"("visible":{"x":0,"y":0,"width":1920,"height":1040},"scale":1.00,)"
        R"("primary":true,"internal":false,"pixels":{"width":1920,"height":1080,)"
        R"("visible":{"x":0,"y":0,"width":1920,"height":1040}}},)"
        R"({"id":1,"uid":"\\\\.\\DISPLAY2","name":"Built-in display",)"
        R"("x":1920,"y":0,"width":1280,"height":720,)"
        R"("visible":{"x":1920,"y":0,"width":1280,"height":688},"scale":1.50,)"
        R"("primary":false,"internal":true,"pixels":{"width":1920,"height":1080,)"
        R"("visible":{"x":0,"y":0,"width":1920,"height":1032}}},)"
        R"({"id":2,"uid":"\\\\.\\DISPLAY3","name":"\\\\.\\DISPLAY3",)"
        R"("x":-1024,"y":0,"width":1024,"height":819,)"
        R"("visible":{"x":-1024,"y":32,"width":1024,"height":787},"scale":1.25,)"
        R"("primary":false,"internal":false,"pixels":{"width":1280,"height":1024,)"
        R"("visible":{"x":0,"y":40,"width":1280,"height":984}}}])";
    EXPECT_EQ(screens_json(screens, paths), expected);
    // Paths alone produce no entries; the screen list decides what is written.
    EXPECT_EQ(screens_json({}, paths), "[]");
}

TEST(ScreensJson, LongNamesAreNotCut) {
    // Far longer than a real display name, so text built in a fixed-size buffer would be cut.
    const std::string name(3000, 'n');
    std::vector<Screen> screens{make_screen(1, {0, 0, 800, 600}, {0, 0, 800, 600}, 1.0, true, "D")};
    layout_screens(screens);
    const std::vector<DisplayPath> paths{{"D", std::string(2000, 'p'), name, false}};
    const std::string json = screens_json(screens, paths);
    EXPECT_NE(json.find("\"name\":\"" + name + "\""), std::string::npos);
    // The closing brackets must be there too, which shows that what follows the long name also
    // survived.
    EXPECT_TRUE(json.ends_with("\"height\":600}}}]")) << json.substr(json.size() - 40);
}

TEST(ScreensJson, InternalOutputTechnologies) {
    for (std::uint32_t t : {11u, 13u, 0x80000000u})
        EXPECT_TRUE(is_internal_output(t)) << t;
    // 10 and 12 lie next to accepted values, so a range test would fail here. 0xffffffff has the
    // top bit set like 0x80000000, so the whole value must match and not just that bit.
    for (std::uint32_t t : {0u, 5u, 10u, 12u, 0xffffffffu})
        EXPECT_FALSE(is_internal_output(t)) << t;
}

} // namespace
} // namespace zelkor::windows
