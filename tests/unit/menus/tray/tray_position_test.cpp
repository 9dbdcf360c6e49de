#include "menus/tray/tray_position.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelkor::tray {
namespace {

using windows::Rect;
using windows::Screen;

// A primary 1920 x 1080 screen at 100 % and, to its right, one at 150 %.
std::vector<Screen> two_screens() {
    std::vector<Screen> screens{
        windows::make_screen(11, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true, "A"),
        windows::make_screen(22, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 1.5, false, "B")};
    windows::layout_screens(screens);
    return screens;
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

} // namespace
} // namespace zelkor::tray
