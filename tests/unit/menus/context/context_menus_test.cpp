// Where a page's context menu opens: the browser's click point scaled by its
// own rasterization scale (or the window's when it has none) plus its bounds.
#include <gtest/gtest.h>

#include "menus/context/menu_point.h"

namespace {

using namespace zelkor::context_menus;

TEST(ContextMenuPoint, ScaleComesFromTheBrowserWhenItHasOne) {
    const struct {
        std::optional<double> rasterization;
        double window, scale;
    } cases[] = {
        {2.0, 1.5, 2.0}, {1.0, 1.5, 1.0},    {std::nullopt, 1.5, 1.5},
        {0.0, 1.5, 1.5}, {-1.0, 1.25, 1.25}, {0.5, 1.0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rasterization.value_or(-99));
        EXPECT_DOUBLE_EQ(menu_scale(c.rasterization, c.window), c.scale);
    }
}

TEST(ContextMenuPoint, ScaledLocationPlusBounds) {
    const struct {
        long x, y;
        double scale;
        long left, top;
        ClientPoint point;
    } cases[] = {
        {10, 20, 1.0, 0, 0, {10, 20}},    {10, 20, 1.5, 0, 0, {15, 30}},
        {10, 21, 1.5, 0, 0, {15, 32}},    // 31.5 rounds away from zero
        {3, 5, 1.25, 7, 9, {11, 15}},     // 3.75 and 6.25
        {-3, -1, 1.5, 100, 50, {95, 48}}, // -4.5 and -1.5 round away from zero
        {10, 20, 2.0, -5, 40, {15, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.scale);
        EXPECT_EQ(menu_point(c.x, c.y, c.scale, c.left, c.top), c.point);
    }
}

} // namespace
