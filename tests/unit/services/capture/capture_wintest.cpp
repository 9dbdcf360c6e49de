// Saving a bitmap as a PNG temp file, in this process: a DIB of known pixels
// saved and decoded again, the alpha a thumbnail keeps and a screen copy
// drops, the name it gets, and a bitmap GDI+ cannot take.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "services/capture/png_file.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "menus/icons/emoji_picture.h"
#include "tools/icon_images.h"

namespace {

using namespace zelkor;
using namespace Gdiplus::DllExports;

// A w x h top-down 32-bit DIB whose pixel (x, y) is pixel_at(x, y).
UniqueGdiObject dib_of(int width, int height, std::uint32_t (*pixel_at)(int, int)) {
    void* bits = nullptr;
    UniqueGdiObject bitmap = menu_icons::top_down_dib(width, height, &bits);
    if (!bitmap) return bitmap;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = pixel_at(x, y);
    return bitmap;
}

std::uint32_t quadrants(int x, int y) {
    return (x < 3 ? 0x00c02010u : 0x001030e0u) | (y < 2 ? 0x0000a000u : 0u);
}

// The quadrants' alpha bytes are all 0: drawn without alpha, so opaque as a
// thumbnail too.
TEST(CapturePng, ABitmapIsSavedWithItsSizeAndPixelsUnderATempName) {
    const UniqueGdiObject bitmap = dib_of(7, 5, quadrants);
    ASSERT_TRUE(bitmap);
    for (const capture::BitmapAlpha alpha :
         {capture::BitmapAlpha::none, capture::BitmapAlpha::premultiplied}) {
        const capture::SavedPng saved =
            capture::save_bitmap_png(static_cast<HBITMAP>(bitmap.get()), alpha);
        ASSERT_FALSE(saved.path.empty());
        const std::wstring path = to_utf16(saved.path);
        EXPECT_EQ(saved.width, 7u);
        EXPECT_EQ(saved.height, 5u);

        wchar_t folder[MAX_PATH + 1]{};
        GetTempPathW(MAX_PATH + 1, folder);
        const std::wstring expected_folder = folder;
        EXPECT_EQ(path.substr(0, expected_folder.size()), expected_folder);
        EXPECT_TRUE(std::regex_match(path.substr(expected_folder.size()),
                                     std::wregex(LR"(zkp[0-9A-Fa-f]{1,4}\.tmp\.png)")))
            << saved.path;
        EXPECT_EQ(GetFileAttributesW(path.substr(0, path.size() - 4).c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << "the empty temp file stays";

        const tools::UniqueGdipImage image = tools::load_image(path);
        ASSERT_TRUE(image);
        UINT width = 0, height = 0;
        GdipGetImageWidth(image.get(), &width);
        GdipGetImageHeight(image.get(), &height);
        EXPECT_EQ(width, 7u);
        EXPECT_EQ(height, 5u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                Gdiplus::ARGB argb = 0;
                GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image.get()), x, y, &argb);
                EXPECT_EQ(argb, 0xff000000u | quadrants(x, y)) << x << "," << y;
            }
        DeleteFileW(path.c_str());
    }
}

// The pixels of a PNG file as GDI+ decodes them, 0xAARRGGBB straight, row by
// row from the top; empty when it does not decode.
std::vector<std::uint32_t> png_pixels(const std::wstring& path, UINT width, UINT height) {
    const tools::UniqueGdipImage image = tools::load_image(path);
    if (!image) return {};
    UINT w = 0, h = 0;
    GdipGetImageWidth(image.get(), &w);
    GdipGetImageHeight(image.get(), &h);
    if (w != width || h != height) return {};
    std::vector<std::uint32_t> pixels;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            Gdiplus::ARGB argb = 0;
            GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image.get()), static_cast<INT>(x),
                               static_cast<INT>(y), &argb);
            pixels.push_back(argb);
        }
    return pixels;
}

// A 3 x 2 32-bit DIB section stored top-down or bottom-up, holding `shown`
// (row by row from the top as it is seen).
UniqueGdiObject dib_section(bool top_down, const std::uint32_t (&shown)[6]) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = top_down ? -2 : 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueGdiObject dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return {};
    auto* stored = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            stored[(top_down ? y : 1 - y) * 3 + x] = shown[y * 3 + x];
    return dib;
}

// The shell hands a thumbnail over as a premultiplied 32-bit DIB section: the
// PNG keeps its transparency, with the colours made straight again. A screen
// copy's alpha bytes mean nothing, and its PNG is opaque.
TEST(CapturePng, AThumbnailKeepsItsAlphaInEitherRowOrderAndAScreenCopyNone) {
    const std::uint32_t stored[6] = {
        0x00000000u, 0x80800000u, 0xff0000ffu, // clear, half red, opaque blue
        0x33110033u, 0xff102030u, 0x01010101u, // faint purple, opaque, faintest grey
    };
    const struct {
        capture::BitmapAlpha alpha;
        std::uint32_t saved[6];
    } cases[] = {
        {capture::BitmapAlpha::premultiplied,
         {0x00000000u, 0x80ff0000u, 0xff0000ffu, 0x335500ffu, 0xff102030u, 0x01ffffffu}},
        {capture::BitmapAlpha::none,
         {0xff000000u, 0xff800000u, 0xff0000ffu, 0xff110033u, 0xff102030u, 0xff010101u}},
    };
    for (const auto& c : cases)
        for (const bool top_down : {true, false}) {
            const bool thumb = c.alpha == capture::BitmapAlpha::premultiplied;
            const UniqueGdiObject bitmap = dib_section(top_down, stored);
            ASSERT_TRUE(bitmap);
            const capture::SavedPng saved =
                capture::save_bitmap_png(static_cast<HBITMAP>(bitmap.get()), c.alpha);
            ASSERT_FALSE(saved.path.empty()) << top_down;
            const std::wstring path = to_utf16(saved.path);
            const std::vector<std::uint32_t> pixels = png_pixels(path, 3, 2);
            ASSERT_EQ(pixels.size(), 6u) << saved.path;
            for (std::size_t i = 0; i < 6; ++i) {
                // A clear pixel's colour is not kept.
                const std::uint32_t mask = c.saved[i] >> 24 == 0 ? 0xff000000u : 0xffffffffu;
                EXPECT_EQ(pixels[i] & mask, c.saved[i])
                    << std::hex << "pixel " << i << ", thumbnail " << thumb << ", top-down "
                    << top_down << ": " << pixels[i];
            }
            DeleteFileW(path.c_str());
        }
}

// A bitmap that is not a DIB section holds no alpha of its own, even where a
// thumbnail's alpha is asked for.
TEST(CapturePng, ADeviceBitmapIsSavedOpaque) {
    const UniqueWindowDc screen(WindowDc{nullptr, GetDC(nullptr)});
    ASSERT_TRUE(screen.get().dc);
    const UniqueGdiObject bitmap(CreateCompatibleBitmap(screen.get().dc, 4, 3));
    ASSERT_TRUE(bitmap);
    {
        const UniqueMemoryDc memory(CreateCompatibleDC(screen.get().dc));
        const SelectedObject selected(memory.get(), bitmap.get());
        ASSERT_TRUE(selected);
        const RECT all{0, 0, 4, 3};
        const UniqueGdiObject brush(CreateSolidBrush(RGB(0x12, 0x34, 0x56)));
        ASSERT_TRUE(FillRect(memory.get(), &all, static_cast<HBRUSH>(brush.get())));
    }
    for (const capture::BitmapAlpha alpha :
         {capture::BitmapAlpha::none, capture::BitmapAlpha::premultiplied}) {
        const capture::SavedPng saved =
            capture::save_bitmap_png(static_cast<HBITMAP>(bitmap.get()), alpha);
        ASSERT_FALSE(saved.path.empty());
        const std::wstring path = to_utf16(saved.path);
        const std::vector<std::uint32_t> pixels = png_pixels(path, 4, 3);
        ASSERT_EQ(pixels.size(), 12u) << saved.path;
        for (const std::uint32_t pixel : pixels)
            EXPECT_EQ(pixel, 0xff123456u) << std::hex << pixel;
        DeleteFileW(path.c_str());
    }
}

// GetTempFileNameW starts from the clock and only skips names whose ".tmp"
// exists; asked again within the same tick after that file is gone, it gives
// the same name. Requests in a burst still get files of their own.
TEST(CapturePng, NamesInABurstAreAllNewAndReserved) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 40; ++i)
        names.push_back(capture::new_png_temp_path());
    for (const std::wstring& name : names) {
        ASSERT_FALSE(name.empty());
        EXPECT_NE(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES) << to_utf8(name);
        EXPECT_EQ(GetFileAttributesW(name.substr(0, name.size() - 4).c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << "the .tmp of " << to_utf8(name) << " stays";
    }
    const std::set<std::wstring> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    for (const std::wstring& name : distinct)
        DeleteFileW(name.c_str());
}

TEST(CapturePng, WhatGdiplusCannotTakeGivesNoPath) {
    EXPECT_TRUE(capture::save_bitmap_png(nullptr, capture::BitmapAlpha::none).path.empty());
    EXPECT_TRUE(
        capture::save_bitmap_png(nullptr, capture::BitmapAlpha::premultiplied).path.empty());
}

} // namespace
