#include "menus/icons/emoji_picture.h"

#include <d2d1.h>
#include <dwrite.h>

#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/system_library.h"
#include "common/win_handles.h"

namespace zelkor::menu_icons {
namespace {

using D2D1CreateFactoryFn = HRESULT WINAPI(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*,
                                           void**);
using DWriteCreateFactoryFn = HRESULT WINAPI(DWRITE_FACTORY_TYPE, REFIID, IUnknown**);

struct Factories {
    com_ptr<ID2D1Factory> d2d;
    com_ptr<IDWriteFactory> dwrite;
};

// Tried once per process and kept for it: the factories are free-threaded and
// cost a library load; both stay null when a library or export is missing.
const Factories& factories() {
    static const Factories made = [] {
        Factories f;
        auto* create_d2d = system_export<D2D1CreateFactoryFn>(L"d2d1.dll", "D2D1CreateFactory");
        auto* create_dwrite =
            system_export<DWriteCreateFactoryFn>(L"dwrite.dll", "DWriteCreateFactory");
        if (!create_d2d || !create_dwrite) return f;
        if (!check_hr(create_d2d(D2D1_FACTORY_TYPE_MULTI_THREADED, __uuidof(ID2D1Factory), nullptr,
                                 reinterpret_cast<void**>(f.d2d.put())),
                      "D2D1CreateFactory") ||
            !check_hr(create_dwrite(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                    reinterpret_cast<IUnknown**>(f.dwrite.put())),
                      "DWriteCreateFactory")) {
            return Factories{};
        }
        return f;
    }();
    return made;
}

bool draw_text(HDC dc, std::wstring_view text, int size) {
    const Factories& f = factories();
    D2D1_RENDER_TARGET_PROPERTIES properties{};
    properties.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
    properties.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    properties.usage = D2D1_RENDER_TARGET_USAGE_NONE;
    properties.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
    com_ptr<ID2D1DCRenderTarget> target;
    if (!check_hr(f.d2d->CreateDCRenderTarget(&properties, target.put()), "CreateDCRenderTarget"))
        return false;
    const RECT area{0, 0, size, size};
    if (!check_hr(target->BindDC(dc, &area), "BindDC")) return false;

    com_ptr<IDWriteTextFormat> format;
    if (!check_hr(f.dwrite->CreateTextFormat(L"Segoe UI Emoji", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                             DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                             0.8f * static_cast<float>(size), L"", format.put()),
                  "CreateTextFormat") ||
        !check_hr(format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER), "SetTextAlignment") ||
        !check_hr(format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER),
                  "SetParagraphAlignment") ||
        !check_hr(format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP), "SetWordWrapping"))
        return false;

    const COLORREF text_colour = GetSysColor(COLOR_MENUTEXT);
    const D2D1_COLOR_F colour{GetRValue(text_colour) / 255.0f, GetGValue(text_colour) / 255.0f,
                              GetBValue(text_colour) / 255.0f, 1.0f};
    com_ptr<ID2D1SolidColorBrush> brush;
    if (!check_hr(target->CreateSolidColorBrush(&colour, nullptr, brush.put()),
                  "CreateSolidColorBrush"))
        return false;
    target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);

    const D2D1_COLOR_F clear{0, 0, 0, 0};
    const D2D1_RECT_F layout{0, 0, static_cast<float>(size), static_cast<float>(size)};
    target->BeginDraw();
    target->Clear(&clear);
    target->DrawText(text.data(), static_cast<UINT32>(text.size()), format.get(), &layout,
                     brush.get(), D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT,
                     DWRITE_MEASURING_MODE_NATURAL);
    return check_hr(target->EndDraw(nullptr, nullptr), "EndDraw of an emoji icon");
}

} // namespace

UniqueGdiObject top_down_dib(int width, int height, void** bits) {
    const BITMAPINFO info = top_down_argb_format(width, height);
    *bits = nullptr;
    UniqueGdiObject dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
    if (!dib || !*bits) return {};
    return dib;
}

std::optional<EmojiPicture> draw_emoji(std::wstring_view text, int size) {
    const Factories& f = factories();
    if (!f.d2d || !f.dwrite || size <= 0) return std::nullopt;
    EmojiPicture picture;
    void* bits = nullptr;
    picture.dib = top_down_dib(size, size, &bits);
    if (!picture.dib) return std::nullopt;
    {
        const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
        if (!dc) return std::nullopt;
        const SelectedObject selected(dc.get(), picture.dib.get());
        if (!selected || !draw_text(dc.get(), text, size)) return std::nullopt;
        GdiFlush();
    }
    Gdiplus::GpBitmap* bitmap = nullptr;
    const Gdiplus::GpStatus status = Gdiplus::DllExports::GdipCreateBitmapFromScan0(
        size, size, 4 * size, PixelFormat32bppPARGB, static_cast<BYTE*>(bits), &bitmap);
    // Whatever a failed call left behind goes with the owner.
    tools::UniqueGdipImage owned(bitmap);
    if (status != Gdiplus::Ok) return std::nullopt;
    picture.bitmap = std::move(owned);
    return picture;
}

} // namespace zelkor::menu_icons
