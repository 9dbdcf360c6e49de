// The plain side of menu icons: which icon texts draw, the cache key, the
// width that keeps the aspect ratio, the badge geometry and the colour form,
// and the cache's order of removal.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "menus/icons/icon_cache.h"
#include "menus/icons/icon_spec.h"

namespace {

using namespace zelkor::menu_icons;

TEST(MenuIconSpec, SourcesOfEachForm) {
    // Prefixes are matched by exact case, so "SF:x" and "Emoji:A" are read as file paths. Only the
    // first "emoji:" is cut off, and without its colon the word is a path. An "sf:" text yields no
    // source and no text.
    const struct {
        const char* spec;
        IconSource source;
        const char* text;
    } cases[] = {
        {"", IconSource::none, ""},
        {"sf:x", IconSource::none, ""},
        {"sf:", IconSource::none, ""},
        {"SF:x", IconSource::file, "SF:x"},
        {"emoji:", IconSource::emoji, ""},
        {"emoji:A", IconSource::emoji, "A"},
        {"emoji:emoji:", IconSource::emoji, "emoji:"},
        {"Emoji:A", IconSource::file, "Emoji:A"},
        {"C:\\icons\\save.png", IconSource::file, "C:\\icons\\save.png"},
        {"emoji", IconSource::file, "emoji"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        const IconRequest request = read_icon_spec(c.spec);
        EXPECT_EQ(request.source, c.source);
        EXPECT_EQ(request.text, c.text);
    }
}

// The suffix starts with a line feed, which a Windows file name cannot contain, so a checked key
// does not clash with the plain key of another file.
TEST(MenuIconSpec, CheckedVariantHasAKeyOfItsOwn) {
    EXPECT_EQ(icon_cache_key("a.png", false), "a.png");
    EXPECT_EQ(icon_cache_key("a.png", true), "a.png\n checked");
    EXPECT_EQ(icon_cache_key("", true), "\n checked");
}

// The width is w0 * h / h0, rounded: 64 * 16 / 32 is 32. 1 * 16 / 100 is 0.16 and is raised to 1,
// so a very narrow picture still has a column. A height of zero or less has no ratio and gives no
// width.
TEST(MenuIconSpec, WidthKeepsTheAspectRatio) {
    const struct {
        int w0, h0, h;
        std::optional<int> width;
    } cases[] = {
        {64, 32, 16, 32},
        {32, 64, 16, 8},
        {16, 16, 24, 24},
        {3, 2, 16, 24},
        {5, 4, 2, 3}, // 2.5 rounds away from zero
        {1, 100, 16, 1},
        {0, 16, 16, 1}, // at least 1
        {16, 0, 16, std::nullopt},
        {16, -1, 16, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w0 << "x" << c.h0 << " at " << c.h);
        EXPECT_EQ(scaled_width(c.w0, c.h0, c.h), c.width);
    }
}

TEST(MenuIconSpec, BadgeSitsInTheLowerRightCorner) {
    // The width and height differ so that a mix-up of the two would show: x positions count back
    // from 32 and y positions from 16.
    const CheckBadge badge = check_badge(32, 16);
    // The badge takes its size from the height alone. Here m is 9.92, n is 0.8928 and d is 9.0272,
    // which puts the disc at x 22.08 and the rim at 21.1872.
    const float m = 0.62f * 16, n = 0.09f * m, d = m - n;
    EXPECT_FLOAT_EQ(badge.rim.x, 32 - m - n);
    EXPECT_FLOAT_EQ(badge.rim.y, 16 - m - n);
    EXPECT_FLOAT_EQ(badge.rim.size, m + n);
    EXPECT_FLOAT_EQ(badge.disc.x, 32 - m);
    EXPECT_FLOAT_EQ(badge.disc.y, 16 - m);
    EXPECT_FLOAT_EQ(badge.disc.size, d);
    EXPECT_FLOAT_EQ(badge.pen_width, 0.13f * m);
    // The tick's points are fractions of the disc's size measured from its upper left corner. As y
    // grows downwards, the stroke goes down to 0.68 and then up to 0.34.
    const PointF stroke[] = {{32 - m + 0.27f * d, 16 - m + 0.52f * d},
                             {32 - m + 0.43f * d, 16 - m + 0.68f * d},
                             {32 - m + 0.74f * d, 16 - m + 0.34f * d}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(badge.stroke[i].x, stroke[i].x);
        EXPECT_FLOAT_EQ(badge.stroke[i].y, stroke[i].y);
    }
    // The highlight disc ends N short of both edges, inside the rim.
    EXPECT_FLOAT_EQ(badge.disc.x + badge.disc.size, 32 - n);
    EXPECT_FLOAT_EQ(badge.rim.x + badge.rim.size, 32);
}

TEST(MenuIconSpec, SystemColoursBecomeOpaqueArgb) {
    // Red and blue change places and the alpha becomes FF. In 0x00FF8040 blue is FF, green 80 and
    // red 40, which gives 0xFF4080FF.
    EXPECT_EQ(opaque_argb(0x00000000), 0xFF000000u);
    EXPECT_EQ(opaque_argb(0x00FF8040), 0xFF4080FFu); // 0x00BBGGRR
    EXPECT_EQ(opaque_argb(0x00D77800), 0xFF0078D7u);
}

TEST(MenuIconCache, RemovesTheLeastRecentlyUsedThatNoMenuShows) {
    struct Case {
        const char* what;
        std::vector<std::string> steps; // "+k" inserts k (value: its index), "?k" finds it
        std::set<int> shown;            // values a live menu still shows
        std::vector<int> removed;
        std::vector<std::string> left; // most recently used first
    };
    // The capacity is 3 and trimming follows each insertion that exceeds it: in the second case
    // inserting d removes a (0), and inserting e removes b (1). In the last case d is not shown,
    // yet it stays, because the entry just inserted is spared. The cache may thus grow past its
    // capacity.
    const Case cases[] = {
        {"within capacity nothing goes", {"+a", "+b", "+c"}, {}, {}, {"c", "b", "a"}},
        {"the oldest goes first", {"+a", "+b", "+c", "+d", "+e"}, {}, {0, 1}, {"e", "d", "c"}},
        {"a found entry is young again", {"+a", "+b", "+c", "?a", "+d"}, {}, {1}, {"d", "a", "c"}},
        {"a shown entry stays, the next oldest goes",
         {"+a", "+b", "+c", "+d"},
         {0},
         {1},
         {"d", "c", "a"}},
        {"more shown than capacity: all of them stay",
         {"+a", "+b", "+c", "+d", "+e"},
         {0, 1, 2, 3},
         {},
         {"e", "d", "c", "b", "a"}},
        {"the newest stays even when all else is shown",
         {"+a", "+b", "+c", "+d"},
         {0, 1, 2},
         {},
         {"d", "c", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconCache<int> cache(3);
        std::vector<int> removed;
        for (const std::string& step : c.steps) {
            const std::string key = step.substr(1);
            if (step[0] == '?') {
                ASSERT_NE(cache.find(key), nullptr) << key;
                continue;
            }
            // A key must be absent before it is inserted, so each insertion in these cases makes a
            // new entry.
            ASSERT_EQ(cache.find(key), nullptr) << key;
            cache.insert(key, key[0] - 'a');
            if (!cache.over_capacity()) continue;
            // The callback names the values that must stay. trim() hands the removed ones back to
            // the caller, which is how an owner of real bitmaps gets to free them.
            for (int value : cache.trim([&](const int& v) { return c.shown.contains(v); }))
                removed.push_back(value);
        }
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(cache.keys(), c.left);
        EXPECT_EQ(cache.size(), c.left.size());
    }
}

TEST(MenuIconCache, AFoundValueIsTheStoredOne) {
    IconCache<int> cache(2);
    cache.insert("x", 7);
    cache.insert("y", 8);
    // This lookup makes x younger than y, although y was inserted later. When z exceeds the
    // capacity of 2, y with value 8 is the one to go.
    ASSERT_NE(cache.find("x"), nullptr);
    EXPECT_EQ(*cache.find("x"), 7);
    cache.insert("z", 9);
    EXPECT_EQ(cache.trim([](const int&) { return false; }), std::vector<int>{8});
    EXPECT_EQ(cache.find("y"), nullptr);
    EXPECT_EQ(*cache.find("z"), 9);
}

} // namespace
