/*
 * Renders a text into a 32-pixel square ARGB bitmap and converts that to an icon the caller owns.
 * Each GDI+ object is created through a raw pointer and then handed to an owner, so an early
 * return releases whatever exists so far. A failed creation or draw yields an empty icon, which
 * the caller can test to fall back to another image.
 */
#include "menus/tray/emoji_icon.h"

#include "common/gdiplus_owners.h"
#include "common/utf8.h"
#include "tools/icon_images.h"

namespace zelkor::tray {
namespace {

using namespace Gdiplus;

using UniqueFamily = UniqueGdipFontFamily;
using UniqueFont = UniqueGdipFont;
using UniqueFormat = UniqueGdipStringFormat;
using UniqueBrush = UniqueGdipBrush;

constexpr int kSide = 32;
constexpr REAL kFontPixels = 22;

} // namespace

UniqueIcon draw_emoji_icon(std::string_view text, bool light_taskbar) {
    if (!tools::start_gdiplus()) return {};
    const tools::UniqueGdipImage bitmap = tools::new_argb_bitmap(kSide);
    if (!bitmap) return {};
    GpGraphics* raw_graphics = nullptr;
    if (DllExports::GdipGetImageGraphicsContext(bitmap.get(), &raw_graphics) != Ok) return {};
    const tools::UniqueGdipGraphics graphics(raw_graphics);
    // Plain antialiasing, because ClearType's subpixel blending does not suit a bitmap with an
    // alpha channel.
    DllExports::GdipSetTextRenderingHint(graphics.get(), TextRenderingHintAntiAlias);

    GpFontFamily* raw_family = nullptr;
    if (DllExports::GdipCreateFontFamilyFromName(L"Segoe UI Emoji", nullptr, &raw_family) != Ok)
        return {};
    const UniqueFamily family(raw_family);
    GpFont* raw_font = nullptr;
    // UnitPixel keeps the size at 22 bitmap pixels whatever the display's DPI, so the glyph keeps
    // its proportion to the 32-pixel box.
    if (DllExports::GdipCreateFont(family.get(), kFontPixels, FontStyleRegular, UnitPixel,
                                   &raw_font) != Ok)
        return {};
    const UniqueFont font(raw_font);
    GpStringFormat* raw_format = nullptr;
    if (DllExports::GdipCreateStringFormat(0, LANG_NEUTRAL, &raw_format) != Ok) return {};
    const UniqueFormat format(raw_format);
    DllExports::GdipSetStringFormatAlign(format.get(), StringAlignmentCenter);
    DllExports::GdipSetStringFormatLineAlign(format.get(), StringAlignmentCenter);
    GpSolidFill* raw_brush = nullptr;
    // The top byte is alpha, so both colours are fully opaque.
    if (DllExports::GdipCreateSolidFill(light_taskbar ? 0xFF000000 : 0xFFFFFFFF, &raw_brush) != Ok)
        return {};
    const UniqueBrush brush(raw_brush);

    const std::wstring wide = to_utf16(text);
    const RectF box(0, 0, kSide, kSide);
    if (DllExports::GdipDrawString(graphics.get(), wide.c_str(), static_cast<INT>(wide.size()),
                                   font.get(), &box, format.get(), brush.get()) != Ok)
        return {};
    HICON icon = nullptr;
    // The new icon does not depend on the bitmap, which is released on return.
    if (DllExports::GdipCreateHICONFromBitmap(static_cast<GpBitmap*>(bitmap.get()), &icon) != Ok)
        return {};
    return UniqueIcon(icon);
}

} // namespace zelkor::tray
