#include "windows/winopen_fields.h"
#include "windows/screens.h"

#include "wire/wire_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace zelkor::windows {
namespace {

std::optional<WinOpenRequest> read(std::string_view text) {
    const auto fields = wire::split_tabs(text);
    return read_winopen(fields);
}

// A text of `count` TAB-separated fields with `value` at `index`.
std::string with_field(std::string_view id, std::size_t index, std::string_view value,
                       std::size_t count = 17) {
    std::vector<std::string> fields(std::max(count, index + 1));
    fields[0] = id;
    fields[index] = value;
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i)
        text += (i ? "\t" : "") + fields[i];
    return text;
}

TEST(WinOpenFields, DefaultsForAnIdAlone) {
    const auto r = read("a");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, "a");
    EXPECT_EQ(start_url(r->url), "file:///");
    EXPECT_EQ(caption_of(*r), "a");
    EXPECT_EQ(r->size, Size(600, 400));
    EXPECT_FALSE(r->frameless());
    EXPECT_FALSE(r->transparent);
    EXPECT_FALSE(r->position);
    EXPECT_TRUE(r->menu_bar);
    EXPECT_EQ(r->parent, "");
    EXPECT_TRUE(r->show);
}

TEST(WinOpenFields, MainAndEmptyIdsDoNothing) {
    EXPECT_FALSE(read("main"));
    EXPECT_FALSE(read(""));
    EXPECT_FALSE(read("\thttps://x.test/"));
    EXPECT_FALSE(read("main\thttps://x.test/\tT"));
    EXPECT_TRUE(read("Main")); // ids compare byte-wise
}

TEST(WinOpenFields, TheEveryWindowIdIsRefused) {
    EXPECT_FALSE(read("*"));
    EXPECT_FALSE(read("*\thttps://x.test/\tT"));
    EXPECT_TRUE(read("**"));
    EXPECT_TRUE(read("a*"));
}

TEST(WinOpenFields, EachFieldReadsOnlyItsExactValue) {
    using F = WinOpenRequest;
    const struct {
        std::size_t index;
        std::string value;
        bool (*check)(const F&);
    } cases[] = {
        {3, "800x", [](const F& r) { return r.size == Size(800, 400); }},
        {3, "abc", [](const F& r) { return r.size == Size(600, 400); }},
        {3, "x300", [](const F& r) { return r.size == Size(600, 400); }},
        {3, "1024x768", [](const F& r) { return r.size == Size(1024, 768); }},
        {4, "0", [](const F& r) { return r.frameless() && !r.square_corners; }},
        {4, "1", [](const F& r) { return !r.frameless(); }},
        {4, "00", [](const F& r) { return !r.frameless(); }},
        {6, "1", [](const F& r) { return r.transparent; }},
        {6, "true", [](const F& r) { return !r.transparent; }},
        {8, "1", [](const F& r) { return r.frameless() && r.square_corners && !r.frame_off; }},
        {5, "0", [](const F& r) { return !r.frameless(); }}, // unused positions are read past
        {7, "1", [](const F& r) { return !r.transparent; }},
        {9, "1", [](const F& r) { return !r.square_corners; }},
        {12, "0", [](const F& r) { return !r.menu_bar; }},
        {12, "", [](const F& r) { return r.menu_bar; }},
        {14, "main", [](const F& r) { return r.parent == "main"; }},
        {16, "0", [](const F& r) { return !r.show; }},
        {16, "no", [](const F& r) { return r.show; }},
        {17, "0", [](const F& r) { return r.show && r.menu_bar; }}, // beyond 16: ignored
        {10, "100", [](const F& r) { return !r.position; }},        // x without y
        {11, "100", [](const F& r) { return !r.position; }},        // y without x
    };
    for (const auto& c : cases) {
        const auto r = read(with_field("w", c.index, c.value));
        ASSERT_TRUE(r);
        EXPECT_TRUE(c.check(*r)) << "field " << c.index << " = \"" << c.value << "\"";
    }
}

TEST(WinOpenFields, PositionNeedsBothFieldsAndReadsThemWithAtoi) {
    auto fields = wire::split_tabs(with_field("w", 10, "-50px"));
    fields[11] = "x"; // present but not a number: atoi gives 0
    const auto r = read_winopen(fields);
    ASSERT_TRUE(r && r->position);
    EXPECT_EQ(*r->position, Point(-50, 0));
}

TEST(WinOpenFields, OwnerFromTheParentField) {
    using Record = WindowRecord<std::uintptr_t, NoExtra, MainOnly<int>>;
    WindowRegistry<Record> registry;
    Record a;
    a.window = 10;
    registry.insert("a", a);
    Record main;
    main.window = 5;
    main.main.emplace();
    registry.insert("main", main);
    const struct {
        std::string parent;
        std::optional<std::uintptr_t> owner;
    } cases[] = {{"", std::nullopt}, {"main", 5}, {"a", 10}, {"b", std::nullopt}};
    for (const auto& c : cases) {
        const auto r = read(with_field("w", 14, c.parent));
        ASSERT_TRUE(r);
        EXPECT_EQ(winopen_owner(*r, registry), c.owner) << c.parent;
    }
}

TEST(WinOpenFields, TitleAndUrl) {
    const auto r = read("w\thttps://app.test/a?b=1\tMy \\t title");
    ASSERT_TRUE(r);
    EXPECT_EQ(start_url(r->url), "https://app.test/a?b=1");
    EXPECT_EQ(caption_of(*r), "My \\t title"); // raw, no unescaping
}

TEST(FileUrl, SlashesAndPercentEscapes) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"C:\\My Apps\\index.html", "file:///C:/My%20Apps/index.html"},
        {"/home/u/a b#c?d%e.html", "file:///home/u/a%20b%23c%3Fd%25e.html"},
        {"/home/x", "file:///home/x"},
        {"//server/share", "file:////server/share"}, // only one leading slash dropped
        {"\\\\server\\share", "file:////server/share"},
        {"caf\xc3\xa9.html", "file:///caf%C3%A9.html"},
        {"a-._~!$&'()*+,;=@:z", "file:///a-._~!$&'()*+,;=@:z"},
        {"<\"|>^`{}[]", "file:///%3C%22%7C%3E%5E%60%7B%7D%5B%5D"},
        {"ftp://x", "file:///ftp://x"},
        {"HTTP://x", "file:///HTTP://x"}, // the web test is case sensitive
        {"", "file:///"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(start_url(c.in), c.out) << c.in;
    EXPECT_EQ(start_url("http://x.test"), "http://x.test");
}

TEST(WinOpenStyles, FrameAndTransparencyDecideStyles) {
    const struct {
        std::string text;
        WindowStyles styles;
    } cases[] = {
        {"w", {0x00cf0000, 0, true, false}},
        {with_field("w", 4, "0"), {0x800f0000, 0x00200000, false, false}},
        {with_field("w", 8, "1"), {0x800f0000, 0x00200000, false, true}},
        {with_field("w", 6, "1"), {0x00cf0000, 0x00200000, true, false}},
    };
    for (const auto& c : cases) {
        const auto r = read(c.text);
        ASSERT_TRUE(r);
        EXPECT_EQ(winopen_styles(*r), c.styles) << c.text;
    }
}

TEST(WinOpenPlacement, ScaleFromMainWindowOrFromTheScreenOfThePoint) {
    std::vector<Screen> screens{
        make_screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true, "A"),
        make_screen(2, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 1.5, false, "B"),
    };
    layout_screens(screens);

    WinOpenRequest r;
    r.id = "w";
    r.size = {800, 401};

    auto p = winopen_placement(r, 1.25, screens); // system placement: the main scale
    EXPECT_FALSE(p.position);
    EXPECT_EQ(p.client, Size(1000, 501)); // lround(401 * 1.25) = 501.25 -> 501

    r.position = Point{2000, 100}; // on the 150 % screen, logical x 1920..3200
    p = winopen_placement(r, 1.25, screens);
    EXPECT_EQ(p.scale, 1.5);
    EXPECT_EQ(p.position, Point(1920 + 120, 150));
    EXPECT_EQ(p.client, Size(1200, 602)); // 601.5 rounds away from zero

    r.position = Point{-10, -10};
    p = winopen_placement(r, 1.25, {}); // no screens: scale 1, the point as it is
    EXPECT_EQ(p.scale, 1.0);
    EXPECT_EQ(p.position, Point(-10, -10));
    EXPECT_EQ(p.client, Size(800, 401));
}

TEST(WinOpenPlacement, FarOffPositionsStayReachable) {
    const VirtualScreen v{-1920, -200, 3840, 1280}; // x -1920..1920, y -200..1080
    const struct {
        Point in;
        int width;
        Point out;
    } cases[] = {
        {{100, 100}, 800, {100, 100}},                // inside: unchanged
        {{-100000, 50}, 800, {-1920 + 60 - 800, 50}}, // far left: 60 pixels stay in
        {{-2660, 50}, 800, {-2660, 50}},              // exactly 60 inside already
        {{-2661, 50}, 800, {-2660, 50}},              // 59 inside
        {{100000, 50}, 800, {1920 - 60, 50}},         // far right
        {{1860, 50}, 800, {1860, 50}},                // 60 inside on the right
        {{1861, 50}, 800, {1860, 50}},
        {{0, -100000}, 800, {0, -200}},     // not above the top
        {{0, 100000}, 800, {0, 1080 - 60}}, // 60 above the bottom
        {{0, 1020}, 800, {0, 1020}},
        {{0, 1021}, 800, {0, 1020}},
        {{INT_MIN, INT_MAX}, 800, {-1920 + 60 - 800, 1020}},
        {{INT_MAX, INT_MIN}, 800, {1860, -200}},
        {{-100000, 0}, 5000, {-1920 + 60 - 5000, 0}}, // wider than the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(clamp_into_virtual_screen(c.in, c.width, v), c.out)
            << c.in.x << "," << c.in.y << " w " << c.width;
}

TEST(WinOpenPlacement, ClientSizeCorrectionKeepsTheFrameDifference) {
    EXPECT_EQ(outer_for_client({816, 489}, {800, 450}, {800, 400}), Size(816, 439));
    EXPECT_EQ(outer_for_client({800, 400}, {800, 380}, {800, 400}), Size(800, 420)); // menu bar
    EXPECT_EQ(outer_for_client({816, 439}, {800, 400}, {800, 400}), std::nullopt);
}

TEST(WinOpenPlacement, OuterSizeSaturatesInsteadOfWrapping) {
    constexpr int max = INT_MAX, min = INT_MIN;
    const struct {
        Size outer, client, wanted, expected;
    } cases[] = {
        {{816, 489}, {800, 450}, {max, 1}, {max, 40}},
        {{816, 489}, {800, 450}, {max - 10, max - 20}, {max, max}},
        {{816, 489}, {800, 450}, {min, min}, {min + 16, min + 39}},
        {{10, 10}, {max, max}, {min, min}, {min, min}}, // a client larger than its frame
        {{816, 489}, {800, 450}, {0, 0}, {16, 39}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outer_size_for(c.outer, c.client, c.wanted), c.expected)
            << c.wanted.width << "x" << c.wanted.height;
        EXPECT_EQ(outer_for_client(c.outer, c.client, c.wanted), c.expected);
    }
}

} // namespace
} // namespace zelkor::windows
