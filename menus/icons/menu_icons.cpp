#include "menus/icons/menu_icons.h"

#include <optional>
#include <set>
#include <string>

#include "common/guarded.h"
#include "common/utf8.h"
#include "menus/icons/emoji_picture.h"
#include "menus/icons/icon_cache.h"
#include "menus/icons/icon_spec.h"
#include "menus/kit/menu_operations.h"
#include "tools/icon_images.h"

namespace zelkor::menu_icons {
namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

using tools::UniqueGdipBrush;
using tools::UniqueGdipPen;

void fill_disc(GpGraphics* graphics, const DiscF& disc, int system_colour) {
    GpSolidFill* raw = nullptr;
    if (GdipCreateSolidFill(opaque_argb(GetSysColor(system_colour)), &raw) != Ok) return;
    const UniqueGdipBrush brush(raw);
    GdipFillEllipse(graphics, brush.get(), disc.x, disc.y, disc.size, disc.size);
}

void draw_check_badge(GpGraphics* graphics, int width, int height) {
    const CheckBadge badge = check_badge(width, height);
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    fill_disc(graphics, badge.rim, COLOR_MENU);
    fill_disc(graphics, badge.disc, COLOR_HIGHLIGHT);
    GpPen* raw = nullptr;
    if (GdipCreatePen1(0xFFFFFFFF, badge.pen_width, UnitWorld, &raw) != Ok) return;
    const UniqueGdipPen pen(raw);
    GdipSetPenStartCap(pen.get(), LineCapRound);
    GdipSetPenEndCap(pen.get(), LineCapRound);
    GdipSetPenLineJoin(pen.get(), LineJoinRound);
    GpPointF points[3];
    for (int i = 0; i < 3; ++i)
        points[i] = {badge.stroke[i].x, badge.stroke[i].y};
    GdipDrawLines(graphics, pen.get(), points, 3);
}

// The picture at `height` with its aspect ratio kept, badged when checked.
HBITMAP final_bitmap(GpImage* picture, int height, bool checked) {
    UINT picture_width = 0, picture_height = 0;
    if (GdipGetImageWidth(picture, &picture_width) != Ok ||
        GdipGetImageHeight(picture, &picture_height) != Ok)
        return nullptr;
    const std::optional<int> width =
        scaled_width(static_cast<int>(picture_width), static_cast<int>(picture_height), height);
    if (!width || height <= 0) return nullptr;
    void* bits = nullptr;
    UniqueGdiObject dib = top_down_dib(*width, height, &bits);
    if (!dib) return nullptr;
    {
        GpBitmap* raw_target = nullptr;
        if (GdipCreateBitmapFromScan0(*width, height, 4 * *width, PixelFormat32bppPARGB,
                                      static_cast<BYTE*>(bits), &raw_target) != Ok)
            return nullptr;
        const tools::UniqueGdipImage target(raw_target);
        GpGraphics* raw_graphics = nullptr;
        if (GdipGetImageGraphicsContext(target.get(), &raw_graphics) != Ok) return nullptr;
        const tools::UniqueGdipGraphics graphics(raw_graphics);
        GdipSetInterpolationMode(graphics.get(), InterpolationModeHighQualityBicubic);
        GdipSetPixelOffsetMode(graphics.get(), PixelOffsetModeHighQuality);
        if (GdipDrawImageRectI(graphics.get(), picture, 0, 0, *width, height) != Ok) return nullptr;
        if (checked) draw_check_badge(graphics.get(), *width, height);
    }
    GdiFlush();
    return static_cast<HBITMAP>(dib.release());
}

HBITMAP render(std::string_view spec, bool checked) {
    const IconRequest request = read_icon_spec(spec);
    const int height = GetSystemMetrics(SM_CYSMICON);
    if (!tools::start_gdiplus()) return nullptr;
    if (request.source == IconSource::file) {
        const tools::UniqueGdipImage picture = tools::load_image(to_utf16(request.text));
        return picture ? final_bitmap(picture.get(), height, checked) : nullptr;
    }
    // The emoji's DIB goes once the final bitmap is drawn from it.
    const std::optional<EmojiPicture> emoji = draw_emoji(to_utf16(request.text), height);
    return emoji ? final_bitmap(emoji->bitmap.get(), height, checked) : nullptr;
}

} // namespace

HBITMAP render_menu_icon(std::string_view spec, bool checked) {
    if (read_icon_spec(spec).source == IconSource::none) return nullptr;
    // The process's, not an area object's, and never destroyed: menus (bars
    // of windows, the tray's) may show its bitmaps until the process ends.
    static auto* cache = new IconCache<HBITMAP>(kIconCacheSize);
    const std::string key = icon_cache_key(spec, checked);
    if (const HBITMAP* hit = cache->find(key)) return *hit;
    HBITMAP bitmap = nullptr;
    guarded("drawing a menu icon", [&] { bitmap = render(spec, checked); });
    cache->insert(key, bitmap);
    if (cache->over_capacity()) {
        // A bitmap an item shows must stay: the menu draws from it.
        const std::set<HBITMAP> shown = menus::bitmaps_in_live_menus();
        for (HBITMAP old : cache->trim([&](HBITMAP b) { return b && shown.contains(b); }))
            if (old) DeleteObject(old);
    }
    return bitmap;
}

// The area keeps no state of its own: the cache is the process's.
void install(host::Context&) {
    menus::set_icon_renderer(&render_menu_icon);
}

} // namespace zelkor::menu_icons
