// Saving a bitmap as a PNG temp file, in this process: a DIB of known pixels
// saved and decoded again, the name it gets, and a bitmap GDI+ cannot take.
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

TEST(CapturePng, ABitmapIsSavedWithItsSizeAndPixelsUnderATempName) {
    const UniqueGdiObject bitmap = dib_of(7, 5, quadrants);
    ASSERT_TRUE(bitmap);
    const capture::SavedPng saved = capture::save_bitmap_png(static_cast<HBITMAP>(bitmap.get()));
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
    EXPECT_EQ(GetFileAttributesW(path.substr(0, path.size() - 4).c_str()), INVALID_FILE_ATTRIBUTES)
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
            EXPECT_EQ(argb & 0xffffffu, quadrants(x, y)) << x << "," << y;
        }
    DeleteFileW(path.c_str());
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
    EXPECT_TRUE(capture::save_bitmap_png(nullptr).path.empty());
}

} // namespace
