// Menu icons drawn for real under Wine and read back pixel by pixel: image
// files through GDI+, emoji through Direct2D and DirectWrite (the test prefix
// has a stand-in "Segoe UI Emoji" font, as Wine ships none), the check badge,
// and the process-wide cache of results, failures included, with its bound
// that spares what live menus show.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "menus/icons/icon_cache.h"
#include "menus/icons/icon_spec.h"
#include "menus/icons/menu_icons.h"
#include "menus/kit/menu_block.h"
#include "common/menu_owners.h"
#include "menus/kit/menu_operations.h"
#include "tests/support/installed_areas.h"
#include "tools/icon_images.h"
#include "wire/command_table.h"

namespace {

using namespace zelkor::menu_icons;
namespace tools = zelkor::tools;
namespace menus = zelkor::menus;
namespace wire = zelkor::wire;

// Opaque, so its premultiplied form is the same value and can be compared directly with the
// pixels. Its channels are far below the white threshold, so the picture cannot be taken for the
// tick.
constexpr std::uint32_t kGreen = 0xFF207020;

// GetTempPathA ends the folder with a backslash, so the name is simply appended.
std::string temp_path(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

// A solid w x h PNG file.
void write_png(const std::string& path, int width, int height, std::uint32_t argb) {
    ASSERT_TRUE(tools::start_gdiplus());
    // GDI+ does not copy this memory but reads it through the bitmap. The vector is declared
    // before the bitmap's owner and is therefore destroyed after it.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, argb);
    Gdiplus::GpBitmap* raw = nullptr;
    ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromScan0(
                  width, height, 4 * width, PixelFormat32bppARGB,
                  reinterpret_cast<BYTE*>(pixels.data()), &raw),
              Gdiplus::Ok);
    const tools::UniqueGdipImage bitmap(raw);
    const CLSID* png = tools::png_encoder();
    ASSERT_NE(png, nullptr);
    const auto bytes = tools::encode_png(bitmap.get(), *png);
    ASSERT_TRUE(bytes);
    // CREATE_ALWAYS replaces a file left by an earlier run, so the picture always has the size and
    // colour asked for.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &written, nullptr);
    // Closed before the length is checked, so a short write does not leave the handle open when
    // the ASSERT returns.
    CloseHandle(file);
    ASSERT_EQ(written, bytes->size());
}

// The pixels of a DIB section the renderer made, 0xAARRGGBB premultiplied.
struct Pixels {
    int width = 0, height = 0;
    // Borrowed from the bitmap and valid only while the cache keeps it. Null means that there was
    // no bitmap to read.
    const std::uint32_t* bits = nullptr;
    // There is no range check. Rows are taken in memory order, and the tests treat row 0 as the
    // top one.
    std::uint32_t at(int x, int y) const { return bits[static_cast<std::size_t>(y) * width + x]; }
};

// GetObjectW fills a whole DIBSECTION only for a DIB section; for another kind of bitmap it
// returns a smaller size. That case and a null handle both give an empty result, which callers
// detect by its null bits.
Pixels read_pixels(HBITMAP bitmap) {
    DIBSECTION dib{};
    if (!bitmap || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib) return {};
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    return {dib.dsBm.bmWidth, dib.dsBm.bmHeight,
            static_cast<const std::uint32_t*>(dib.dsBm.bmBits)};
}

// The shifts 24, 16, 8 and 0 select alpha, red, green and blue.
int channel(std::uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}
// Each channel has to be within the tolerance by itself, alpha included, so a transparent pixel
// does not match an opaque colour.
bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance = 8) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance) return false;
    return true;
}
// Alpha is not tested separately: in premultiplied pixels no channel exceeds it, so a match is
// nearly opaque as well.
bool near_white(std::uint32_t argb) {
    return channel(argb, 16) > 0xE0 && channel(argb, 8) > 0xE0 && channel(argb, 0) > 0xE0;
}

// Counts the matching pixels from (from_x, from_y) to the lower right corner.
int count_if(const Pixels& p, int from_x, int from_y, const std::function<bool(std::uint32_t)>& f) {
    int n = 0;
    for (int y = from_y; y < p.height; ++y)
        for (int x = from_x; x < p.width; ++x)
            n += f(p.at(x, y)) ? 1 : 0;
    return n;
}

// Brings a system colour into the channel order of the pixels read back, so that the two can be
// compared.
std::uint32_t system_argb(int index) {
    return opaque_argb(GetSysColor(index));
}

TEST(MenuIcons, ImageFileKeepsItsAspectRatioAtTheSmallIconHeight) {
    const int h = GetSystemMetrics(SM_CYSMICON);
    ASSERT_GT(h, 0);
    const std::string wide = temp_path("zelkor-menu-icon-64x32.png");
    const std::string tall = temp_path("zelkor-menu-icon-16x48.png");
    write_png(wide, 64, 32, kGreen);
    write_png(tall, 16, 48, kGreen);
    // The expected widths follow from the system's small icon height. At a height of 16 the 64x32
    // picture becomes 32 wide, and the 16x48 one 5.33, rounded to 5.
    const struct {
        const std::string& path;
        int width;
    } cases[] = {{wide, 2 * h}, {tall, static_cast<int>(std::lround(h / 3.0))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Pixels p = read_pixels(render_menu_icon(c.path, false));
        ASSERT_TRUE(p.bits) << "no bitmap";
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, h);
        EXPECT_TRUE(near_colour(p.at(p.width / 2, h / 2), kGreen))
            << std::hex << p.at(p.width / 2, h / 2);
    }
}

TEST(MenuIcons, ResultsAreKeptForTheProcessFailuresToo) {
    const std::string late = temp_path("zelkor-menu-icon-appears-later.png");
    // A file left by an earlier run would let the first render succeed, and no failure would be
    // cached.
    DeleteFileA(late.c_str());
    EXPECT_EQ(render_menu_icon(late, false), nullptr);
    write_png(late, 32, 32, kGreen);
    EXPECT_EQ(render_menu_icon(late, false), nullptr) << "a cached failure was retried";
    EXPECT_NE(render_menu_icon(late, true), nullptr) << "the checked variant has its own entry";

    const std::string file = temp_path("zelkor-menu-icon-cached.png");
    write_png(file, 32, 32, kGreen);
    const HBITMAP first = render_menu_icon(file, false);
    ASSERT_NE(first, nullptr);
    // With the file gone, the same handle can come only from the cache.
    DeleteFileA(file.c_str());
    EXPECT_EQ(render_menu_icon(file, false), first);
    EXPECT_NE(render_menu_icon(file, true), first);
}

TEST(MenuIcons, IconTextsThatDrawNothing) {
    for (const char* spec : {"", "sf:x", "sf:", "Z:\\no\\such\\folder\\icon.png"}) {
        SCOPED_TRACE(spec);
        EXPECT_EQ(render_menu_icon(spec, false), nullptr);
        // The checked variant is null too: no badge is drawn where there is no picture.
        EXPECT_EQ(render_menu_icon(spec, true), nullptr);
    }
}

TEST(MenuIcons, CheckedVariantCarriesTheBadgeInTheLowerRight) {
    const int h = GetSystemMetrics(SM_CYSMICON);
    const std::string path = temp_path("zelkor-menu-icon-badge.png");
    write_png(path, 32, 32, kGreen);
    const Pixels plain = read_pixels(render_menu_icon(path, false));
    const Pixels checked = read_pixels(render_menu_icon(path, true));
    ASSERT_TRUE(plain.bits && checked.bits);
    // The badge geometry below is computed for a square of h by h, so the picture must have
    // exactly that size.
    ASSERT_EQ(checked.width, h);
    const CheckBadge badge = check_badge(h, h);
    // Inside the highlight disc, above the stroke.
    const int x = static_cast<int>(badge.disc.x + badge.disc.size / 2);
    // A fifth of the way down is above the tick, whose highest point is at 0.34 of the disc. For a
    // height of 16 the pixel is (10, 7).
    const int y = static_cast<int>(badge.disc.y + 0.2f * badge.disc.size);
    const std::uint32_t highlight = system_argb(COLOR_HIGHLIGHT);
    EXPECT_TRUE(near_colour(checked.at(x, y), highlight)) << std::hex << checked.at(x, y);
    EXPECT_TRUE(near_colour(plain.at(x, y), kGreen)) << std::hex << plain.at(x, y);
    // One value serves as both column and row, because the square picture puts the disc equally
    // far from both edges.
    const int corner = static_cast<int>(badge.disc.x);
    EXPECT_GT(count_if(checked, corner, corner, near_white), 0) << "no white stroke";
    EXPECT_EQ(count_if(plain, 0, 0, near_white), 0);
    // The plain variant has neither white nor highlight pixels, so finding them in the checked one
    // is down to the badge.
    EXPECT_EQ(count_if(plain, 0, 0, [&](std::uint32_t c) { return near_colour(c, highlight); }), 0);
    // The upper left stays the picture.
    EXPECT_TRUE(near_colour(checked.at(1, 1), kGreen)) << std::hex << checked.at(1, 1);
}

TEST(MenuIcons, EmojiTextIsDrawnInTheMenuTextColour) {
    const int h = GetSystemMetrics(SM_CYSMICON);
    const Pixels p = read_pixels(render_menu_icon("emoji:A", false));
    ASSERT_TRUE(p.bits) << "no Direct2D/DirectWrite picture";
    EXPECT_EQ(p.width, h);
    EXPECT_EQ(p.height, h);
    const std::uint32_t text = system_argb(COLOR_MENUTEXT);
    // Opaque ink of the letter in the text colour; the corners stay clear.
    const int ink = count_if(p, 0, 0, [&](std::uint32_t c) { return near_colour(c, text, 24); });
    // The ink is counted with a tolerance of 24 instead of 8, which allows for smoothed edges.
    // Since alpha counts as well, faint edge pixels are left out, and three solid ones are enough.
    EXPECT_GE(ink, 3) << "the layout drew nothing: is the emoji font fixture installed?";
    for (const auto& [x, y] : {std::pair{0, 0}, {h - 1, 0}, {0, h - 1}, {h - 1, h - 1}})
        EXPECT_EQ(channel(p.at(x, y), 24), 0) << x << "," << y;
    EXPECT_EQ(render_menu_icon("emoji:A", false), render_menu_icon("emoji:A", false));
}

// Looks the item up by position, so it also works for a submenu. A failed query leaves the zeroed
// structure as it is and reads as no bitmap.
HBITMAP item_bitmap(HMENU menu, UINT position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    return info.hbmpItem;
}

// The menus' own builder and MENUUPD with this area's renderer installed.
TEST(MenuIcons, CheckingAnItemSwapsItsBitmapAndBack) {
    zelkor::host::Context& context = test_support::installed_areas();
    install(context);
    const std::string path = temp_path("zelkor-menu-icon-item.png");
    write_png(path, 32, 32, kGreen);
    menus::BlockLineReader reader;
    // The icon is the fifth field. The second item is checked by "c" but has an icon text that
    // draws nothing.
    for (const std::string& line : {std::string("CTXBEGIN"), "ITEM pic\tPicture\t\t\t" + path,
                                    std::string("ITEM other\tOther\t\tc\tsf:x")})
        reader.feed(line);
    const zelkor::UniqueMenu popup(CreatePopupMenu());
    // The items are taken straight from the reader's builder, and filling the popup registers its
    // commands. That is how the MENUUPD lines below find a menu that is on no window's bar.
    menus::fill_popup(popup.get(), reader.builder().items().take(), "ctx", nullptr);
    // Both calls return the cached handles, so comparing handles is enough to tell which variant
    // the item shows.
    const HBITMAP plain = render_menu_icon(path, false), checked = render_menu_icon(path, true);
    ASSERT_TRUE(plain && checked && plain != checked);
    EXPECT_EQ(item_bitmap(popup.get(), 0), plain);
    EXPECT_EQ(item_bitmap(popup.get(), 1), nullptr);
    EXPECT_TRUE(GetMenuState(popup.get(), 1, MF_BYPOSITION) & MF_CHECKED)
        << "without a picture the item keeps its own check mark";
    // The second step changes only the label and must keep the checked bitmap. The last two show
    // that the swap works repeatedly in both directions.
    const struct {
        const char* line;
        HBITMAP bitmap;
        bool checked;
    } steps[] = {
        {"MENUUPD pic\t\t1", checked, true},
        {"MENUUPD pic\tRenamed", checked, true},
        {"MENUUPD pic\t\t0", plain, false},
        {"MENUUPD pic\t\t1", checked, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        auto args = wire::match_command(step.line, wire::MenuBuilder{});
        ASSERT_TRUE(args);
        wire::ui_handler_of(args->id)(*args);
        EXPECT_EQ(item_bitmap(popup.get(), 0), step.bitmap);
        EXPECT_EQ((GetMenuState(popup.get(), 0, MF_BYPOSITION) & MF_CHECKED) != 0, step.checked);
    }
    // The popup is destroyed at the end of the scope, so its commands are dropped before that.
    menus::drop_commands("ctx", nullptr);
}

// Distinct handles among `bitmaps` that are still live bitmaps. Only the
// cache makes bitmaps that outlive a render here, so a handle value another
// bitmap took over after a deletion is one of the cache's too.
std::size_t live_bitmaps(const std::vector<HBITMAP>& bitmaps) {
    // GetObjectType returns 0 for a deleted handle. The set counts a value once even if Windows
    // gave it to a later bitmap, so the result does not exceed the number of bitmaps that exist.
    std::set<HBITMAP> live;
    for (HBITMAP bitmap : bitmaps)
        if (bitmap && GetObjectType(bitmap) == OBJ_BITMAP) live.insert(bitmap);
    return live.size();
}

// `count` emoji icon texts no other test draws, from `first` on.
std::vector<std::string> fresh_specs(int first, int count) {
    // The texts are plain numbers, and callers start at 100000, 200000 and so on, so the ranges do
    // not overlap and each text needs a cache entry of its own.
    std::vector<std::string> specs;
    for (int i = first; i < first + count; ++i)
        specs.push_back("emoji:" + std::to_string(i));
    return specs;
}

TEST(MenuIcons, TheCacheFreesTheLeastRecentlyUsedBitmaps) {
    std::vector<HBITMAP> drawn;
    // Drawing twice the capacity forces at least half of the bitmaps out again.
    for (const std::string& spec : fresh_specs(100000, static_cast<int>(2 * kIconCacheSize))) {
        drawn.push_back(render_menu_icon(spec, false));
        ASSERT_NE(drawn.back(), nullptr) << spec;
        ASSERT_EQ(GetObjectType(drawn.back()), static_cast<DWORD>(OBJ_BITMAP)) << spec;
    }
    EXPECT_LE(live_bitmaps(drawn), kIconCacheSize);
    // The most recent ones are still the cache's.
    EXPECT_EQ(render_menu_icon("emoji:" + std::to_string(100000 + 2 * kIconCacheSize - 1), false),
              drawn.back());
}

TEST(MenuIcons, BitmapsALiveMenuShowsStayUntilTheMenuGoes) {
    zelkor::host::Context& context = test_support::installed_areas();
    install(context);
    // More icons than the cache holds, so it has to exceed its bound for as long as the menu
    // lives.
    const int shown_count = static_cast<int>(kIconCacheSize) + 16;
    std::vector<menus::MenuItem> items;
    for (const std::string& spec : fresh_specs(200000, shown_count)) {
        menus::MenuItem item;
        item.id = spec;
        item.icon = spec;
        items.push_back(item);
    }
    menus::MenuItem submenu;
    submenu.id = "sub";
    submenu.icon = "emoji:sub200000";
    // The child repeats the first item, so that item's icon is shown both in the popup and in its
    // submenu.
    submenu.children = {items.front()};
    items.push_back(submenu);
    zelkor::UniqueMenu popup(CreatePopupMenu());
    menus::fill_popup(popup.get(), items, "ctx", nullptr);
    std::vector<HBITMAP> shown;
    for (int i = 0; i < GetMenuItemCount(popup.get()); ++i)
        shown.push_back(item_bitmap(popup.get(), static_cast<UINT>(i)));
    ASSERT_EQ(shown.size(), items.size());
    // The count is of distinct handles, so it equals the number of items only if none was freed or
    // shared.
    EXPECT_EQ(live_bitmaps(shown), items.size()) << "every item shows a bitmap of its own";

    std::vector<HBITMAP> others;
    // Again more than the capacity, so the cache has every reason to trim while the popup still
    // shows its own bitmaps.
    for (const std::string& spec : fresh_specs(300000, shown_count))
        others.push_back(render_menu_icon(spec, false));
    EXPECT_EQ(live_bitmaps(shown), items.size()) << "a bitmap a live menu shows was freed";
    for (int i = 0; i < GetMenuItemCount(popup.get()); ++i)
        EXPECT_EQ(item_bitmap(popup.get(), static_cast<UINT>(i)), shown[static_cast<size_t>(i)]);
    EXPECT_EQ(render_menu_icon(items.front().icon, false), shown.front()) << "still cached";

    // Commands go first and the menu after them; from then on no live menu shows these bitmaps.
    menus::drop_commands("ctx", nullptr);
    popup.reset();
    // New drawings are needed here because trimming follows an insertion. They outnumber the
    // capacity, so the cache can shrink back to its bound.
    for (const std::string& spec : fresh_specs(400000, shown_count))
        others.push_back(render_menu_icon(spec, false));
    std::vector<HBITMAP> all = shown;
    all.insert(all.end(), others.begin(), others.end());
    EXPECT_LE(live_bitmaps(all), kIconCacheSize) << "the menu's bitmaps outlived it";
}

} // namespace
