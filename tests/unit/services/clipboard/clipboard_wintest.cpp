// The clipboard read that GET answers, at its seam in one process: the test
// puts formats on the real clipboard with a window of its own, and the reads
// open it with another window of the test's, as they would the owner window.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "services/clipboard/clipboard_read.h"
#include "services/clipboard/clipboard_text.h"
#include "services/clipboard/clipboard_write.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"
#include "common/json_text.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "tools/icon_images.h"

namespace zelkor::clipboard {
namespace {

using namespace Gdiplus::DllExports;

UniqueWindow message_window() {
    return UniqueWindow(CreateWindowExW(0, L"STATIC", L"clipboard test", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, nullptr, nullptr));
}

bool put(UINT format, const void* bytes, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return false;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    if (SetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

bool put_text(const std::wstring& text) {
    return put(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// BGRA pixels, top row first, all opaque: a bitmap made from a DIB has no alpha.
std::vector<std::uint32_t> pixels_of(std::uint32_t seed, int count) {
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < count; ++i)
        pixels.push_back(0xff000000u |
                         (seed * 0x010203u + static_cast<std::uint32_t>(i) * 0x203040u));
    return pixels;
}

bool put_dib(int width, int height, const std::vector<std::uint32_t>& top_down) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    std::vector<std::uint8_t> block(sizeof header);
    std::memcpy(block.data(), &header, sizeof header);
    for (int row = height; row-- > 0;) {
        const auto* line = reinterpret_cast<const std::uint8_t*>(&top_down[row * width]);
        block.insert(block.end(), line, line + width * 4);
    }
    return put(CF_DIB, block.data(), block.size());
}

// A 24-bit DIB of the pixels' colours, rows padded to four bytes.
bool put_dib24(int width, int height, const std::vector<std::uint32_t>& top_down) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::vector<std::uint8_t> block(sizeof header);
    std::memcpy(block.data(), &header, sizeof header);
    for (int row = height; row-- > 0;) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = top_down[row * width + x];
            block.insert(block.end(),
                         {static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                          static_cast<std::uint8_t>(pixel >> 16)});
        }
        block.resize(block.size() + (4 - width * 3 % 4) % 4, 0);
    }
    return put(CF_DIB, block.data(), block.size());
}

bool put_files(const std::vector<std::wstring>& paths) {
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = TRUE;
    std::vector<std::uint8_t> block(sizeof header);
    std::memcpy(block.data(), &header, sizeof header);
    for (const std::wstring& path : paths) {
        const auto* units = reinterpret_cast<const std::uint8_t*>(path.c_str());
        block.insert(block.end(), units, units + (path.size() + 1) * sizeof(wchar_t));
    }
    block.insert(block.end(), {0, 0});
    return put(CF_HDROP, block.data(), block.size());
}

// A DROPFILES header naming `start` as where the names begin, then `names`
// as they are: hostile blocks are written byte for byte.
std::vector<std::uint8_t> drop_block(std::uint32_t start, bool wide,
                                     const std::vector<std::uint8_t>& names) {
    std::vector<std::uint8_t> block(20, 0);
    std::memcpy(block.data(), &start, 4);
    block[16] = wide ? 1 : 0;
    block.insert(block.end(), names.begin(), names.end());
    return block;
}

std::vector<std::uint8_t> wide_bytes(const std::wstring& units) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(units.data());
    return {at, at + units.size() * sizeof(wchar_t)};
}

std::wstring temp_folder() {
    wchar_t folder[MAX_PATH + 1]{};
    GetTempPathW(MAX_PATH + 1, folder);
    return folder;
}

std::wstring image_path(DWORD sequence) {
    return temp_folder() + L"zelkor-clip-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(sequence) + L".png";
}

// This process's clip images in the temp folder.
std::vector<std::wstring> own_image_files() {
    const std::wstring prefix = L"zelkor-clip-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    std::vector<std::wstring> found;
    for (const auto& entry : std::filesystem::directory_iterator(temp_folder()))
        if (entry.path().filename().wstring().starts_with(prefix))
            found.push_back(entry.path().wstring());
    return found;
}

std::string answer(const char* kind, DWORD sequence, const std::string& text,
                   const std::string& html, const std::string& paths, const std::string& image,
                   const std::string& size) {
    return std::string("{\"kind\":\"") + kind + "\",\"changeCount\":" + std::to_string(sequence) +
           ",\"text\":" + text + ",\"html\":" + html + ",\"paths\":" + paths +
           ",\"image\":" + image + ",\"imageSize\":" + size +
           ",\"color\":null,\"concealed\":false,\"sourceApp\":null,\"sourceURL\":null}";
}

std::string quoted_path(const std::wstring& path) {
    return json_string(to_utf8(path));
}

class ClipboardReadSeam : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(owner_ && test_side_); }

    std::string clipboard_answer(bool count_only) {
        return reads_.answer(owner_.get(), count_only);
    }

    // Replaces the clipboard's contents from the test's own window; the
    // sequence number it left.
    template <typename Fill> DWORD offer(Fill fill) {
        EXPECT_TRUE(OpenClipboard(test_side_.get()));
        EXPECT_TRUE(EmptyClipboard());
        EXPECT_TRUE(fill());
        EXPECT_TRUE(CloseClipboard());
        return GetClipboardSequenceNumber();
    }

    ClipboardReads reads_;
    UniqueWindow owner_ = message_window();
    UniqueWindow test_side_ = message_window();
};

TEST_F(ClipboardReadSeam, TextHtmlFilesAndEmptyTakeTheirKind) {
    const std::string cf_html = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000179\r\n"
                                "StartFragment:0000000137\r\nEndFragment:0000000147\r\n"
                                "<html><body><!--StartFragment--><b>hi</b>!"
                                "<!--EndFragment--></body></html>";
    const std::wstring non_bmp = L"caf\u00e9 \U0001F600";
    const struct {
        const char* name;
        std::function<bool()> fill;
        const char* kind;
        std::string text, html, paths;
    } rows[] = {
        {"text and html",
         [&] {
             return put_text(non_bmp) && put(RegisterClipboardFormatW(L"HTML Format"),
                                             cf_html.c_str(), cf_html.size() + 1);
         },
         "text", json_string(to_utf8(non_bmp)), "\"<b>hi</b>!\"", "[]"},
        {"files beside text",
         [] {
             return put_files({L"C:\\a b\\one.txt", L"Z:\\\u00e9\\two"}) && put_text(L"also");
         },
         "files", "\"also\"", "null", "[\"C:\\\\a b\\\\one.txt\",\"Z:\\\\\xc3\xa9\\\\two\"]"},
        {"html whose numbers run past its end",
         [] {
             const std::string bad = "StartFragment:10\r\nEndFragment:900\r\nshort";
             return put(RegisterClipboardFormatW(L"HTML Format"), bad.c_str(), bad.size() + 1);
         },
         "empty", "null", "null", "[]"},
        {"nothing", [] { return true; }, "empty", "null", "null", "[]"},
    };
    for (const auto& r : rows) {
        const DWORD sequence = offer(r.fill);
        EXPECT_EQ(clipboard_answer(false),
                  answer(r.kind, sequence, r.text, r.html, r.paths, "null", "null"))
            << r.name;
        EXPECT_EQ(clipboard_answer(true), "{\"changeCount\":" + std::to_string(sequence) + "}");
    }
}

// Another program's file list is read within its block: what is well-formed
// is answered, the rest is left out, and nothing is read outside it.
TEST_F(ClipboardReadSeam, FileListsAreReadWithinTheirBlock) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::vector<std::uint8_t> block;
        std::string paths;
    } rows[] = {
        {"names far past the block", drop_block(0x7ffffff0, true, wide_bytes(L"C:\\a\0\0"s)), "[]"},
        {"names just past the block", drop_block(40, true, wide_bytes(L"C:\\a\0\0"s)), "[]"},
        {"names inside the header", drop_block(4, true, wide_bytes(L"C:\\a\0\0"s)), "[]"},
        {"a last name without its terminator",
         drop_block(20, true, wide_bytes(L"C:\\a\0C:\\unended"s)), "[\"C:\\\\a\"]"},
        {"no empty name at the end", drop_block(20, true, wide_bytes(L"C:\\a\0D:\\b\0"s)),
         "[\"C:\\\\a\",\"D:\\\\b\"]"},
        {"narrow names", drop_block(20, false, {'C', ':', '\\', 'n', 0, 'D', ':', 0, 0}),
         "[\"C:\\\\n\",\"D:\"]"},
        {"a header cut short", {20, 0, 0, 0, 0, 0}, "[]"},
    };
    for (const auto& r : rows) {
        const DWORD sequence = offer([&] { return put(CF_HDROP, r.block.data(), r.block.size()); });
        EXPECT_EQ(clipboard_answer(false),
                  answer("files", sequence, "null", "null", r.paths, "null", "null"))
            << r.name;
    }
}

// A long list is read whole (one pass over the block, not one per name).
TEST_F(ClipboardReadSeam, FortyThousandFilesAreReadInTheirOrder) {
    std::vector<std::wstring> paths;
    std::string json = "[";
    for (int i = 0; i < 40000; ++i) {
        paths.push_back(L"C:\\d\\f" + std::to_wstring(i));
        json += (i ? ",\"C:\\\\d\\\\f" : "\"C:\\\\d\\\\f") + std::to_string(i) + "\"";
    }
    json += "]";
    const DWORD sequence = offer([&] { return put_files(paths); });
    EXPECT_EQ(clipboard_answer(false),
              answer("files", sequence, "null", "null", json, "null", "null"));
}

TEST_F(ClipboardReadSeam, ImageIsSavedOncePerSequenceAsAPngOfThePixels) {
    for (const std::wstring& stale : own_image_files())
        DeleteFileW(stale.c_str());
    const std::vector<std::uint32_t> first = pixels_of(1, 3 * 2), second = pixels_of(7, 2 * 4);

    const DWORD one = offer([&] { return put_dib(3, 2, first) && put_text(L"caption"); });
    const std::string first_answer =
        answer("image", one, "\"caption\"", "null", "[]", quoted_path(image_path(one)),
               "{\"width\":3,\"height\":2}");
    EXPECT_EQ(clipboard_answer(false), first_answer);
    { // GDI+ is up: the read started it. The decoded image holds its file open.
        const tools::UniqueGdipImage png = tools::load_image(image_path(one));
        ASSERT_TRUE(png) << "the PNG file does not decode";
        for (int i = 0; i < 6; ++i) {
            Gdiplus::ARGB pixel = 0;
            ASSERT_EQ(GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(png.get()), i % 3, i / 3,
                                         &pixel),
                      Gdiplus::Ok);
            EXPECT_EQ(pixel, first[i]) << "pixel " << i;
        }
    }

    WIN32_FILE_ATTRIBUTE_DATA before{}, after{};
    ASSERT_TRUE(GetFileAttributesExW(image_path(one).c_str(), GetFileExInfoStandard, &before));
    EXPECT_EQ(clipboard_answer(false), first_answer) << "the same image reads the same file";
    ASSERT_TRUE(GetFileAttributesExW(image_path(one).c_str(), GetFileExInfoStandard, &after));
    EXPECT_EQ(CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime), 0)
        << "the file was written again";
    EXPECT_EQ(own_image_files(), std::vector<std::wstring>{image_path(one)});

    const DWORD two = offer([&] { return put_dib(2, 4, second); });
    EXPECT_EQ(clipboard_answer(false),
              answer("image", two, "null", "null", "[]", quoted_path(image_path(two)),
                     "{\"width\":2,\"height\":4}"));
    EXPECT_EQ(own_image_files(), std::vector<std::wstring>{image_path(two)})
        << "a new image replaces the old file";

    // A deleted file is written again for the same sequence.
    ASSERT_TRUE(DeleteFileW(image_path(two).c_str()));
    clipboard_answer(false);
    EXPECT_EQ(own_image_files(), std::vector<std::wstring>{image_path(two)});
    DeleteFileW(image_path(two).c_str());
}

// What the saved PNG shows: alpha as the DIB had it, and opaque for a 32-bit
// DIB without alpha (as GDI writes them) and for other depths.
TEST_F(ClipboardReadSeam, ImagesKeepTheirAlpha) {
    const std::vector<std::uint32_t> translucent = {0x00000000, 0x80ff0000, 0x40102030,
                                                    0xff405060, 0x01020304, 0xc0a0b0c0};
    std::vector<std::uint32_t> no_alpha = translucent, opaque = translucent;
    for (std::uint32_t& pixel : no_alpha)
        pixel &= 0xffffff;
    for (std::uint32_t& pixel : opaque)
        pixel |= 0xff000000;
    const struct {
        const char* name;
        std::function<bool()> fill;
        std::vector<std::uint32_t> expected;
    } rows[] = {
        {"32 bits with alpha", [&] { return put_dib(3, 2, translucent); }, translucent},
        {"32 bits, alpha 0 everywhere", [&] { return put_dib(3, 2, no_alpha); }, opaque},
        {"24 bits", [&] { return put_dib24(3, 2, translucent); }, opaque},
    };
    for (const auto& r : rows) {
        const DWORD sequence = offer(r.fill);
        EXPECT_EQ(clipboard_answer(false),
                  answer("image", sequence, "null", "null", "[]", quoted_path(image_path(sequence)),
                         "{\"width\":3,\"height\":2}"))
            << r.name;
        const tools::UniqueGdipImage png = tools::load_image(image_path(sequence));
        ASSERT_TRUE(png) << r.name;
        for (int i = 0; i < 6; ++i) {
            Gdiplus::ARGB pixel = 0;
            ASSERT_EQ(GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(png.get()), i % 3, i / 3,
                                         &pixel),
                      Gdiplus::Ok);
            EXPECT_EQ(pixel, r.expected[i]) << r.name << ", pixel " << i;
        }
    }
}

TEST_F(ClipboardReadSeam, BusyClipboardGivesTheEmptyForm) {
    const DWORD sequence = offer([] { return put_text(L"held"); });
    ASSERT_TRUE(OpenClipboard(test_side_.get()));
    EXPECT_EQ(clipboard_answer(false),
              "{\"kind\":\"empty\",\"changeCount\":" + std::to_string(sequence) + "}");
    EXPECT_EQ(clipboard_answer(true), "{\"changeCount\":" + std::to_string(sequence) + "}");
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(clipboard_answer(false),
              answer("text", sequence, "\"held\"", "null", "[]", "null", "null"));
}

// The CRC of PNG chunks, over `count` bytes of `bytes` and then `repeats`
// copies of `fill`.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t count, std::uint8_t fill = 0,
                    std::size_t repeats = 0) {
    std::uint32_t table[256];
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        table[n] = c;
    }
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < count + repeats; ++i)
        crc = table[(crc ^ (i < count ? bytes[i] : fill)) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// The PNG file of a width x height ARGB image (pixels top row first).
std::vector<std::uint8_t> png_of(int width, int height, std::vector<std::uint32_t> pixels) {
    EXPECT_TRUE(tools::start_gdiplus());
    Gdiplus::GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(pixels.data()), &bitmap),
              Gdiplus::Ok);
    const tools::UniqueGdipImage image(bitmap);
    const CLSID* encoder = tools::png_encoder();
    if (!image || !encoder) return {};
    return tools::encode_png(image.get(), *encoder).value_or(std::vector<std::uint8_t>{});
}

std::string base64_of(const std::vector<std::uint8_t>& bytes) {
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD size = 0;
    CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), flags, nullptr, &size);
    std::string text(size, '\0');
    CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), flags, text.data(), &size);
    text.resize(size);
    return text;
}

// `prefix`, then the Base64 of the PNG with a private ancillary chunk of
// 3 * `triples` + 1 bytes 'Z' after its header chunk, then `suffix`. A decoder
// skips the chunk, so the text is large while the pixels stay few; it is
// written straight into one string, so making it peaks at its own size.
std::string padded_png_text(std::string_view prefix, const std::vector<std::uint8_t>& png,
                            std::size_t triples, std::string_view suffix) {
    constexpr std::size_t kAfterHeader = 8 + 25; // signature, IHDR
    const std::size_t size = 3 * triples + 1;
    std::vector<std::uint8_t> head(png.begin(), png.begin() + kAfterHeader);
    const std::uint8_t chunk[] = {static_cast<std::uint8_t>(size >> 24),
                                  static_cast<std::uint8_t>(size >> 16),
                                  static_cast<std::uint8_t>(size >> 8),
                                  static_cast<std::uint8_t>(size),
                                  'z',
                                  'k',
                                  'P',
                                  'd'};
    head.insert(head.end(), std::begin(chunk), std::end(chunk));
    head.push_back('Z'); // 42 bytes: the rest of the chunk is whole triples
    const std::uint32_t crc = crc32(head.data() + kAfterHeader + 4, 5, 'Z', 3 * triples);
    std::vector<std::uint8_t> tail;
    for (int shift = 24; shift >= 0; shift -= 8)
        tail.push_back(static_cast<std::uint8_t>(crc >> shift));
    tail.insert(tail.end(), png.begin() + kAfterHeader, png.end());
    const std::string head_text = base64_of(head), tail_text = base64_of(tail);
    std::string text;
    text.reserve(prefix.size() + head_text.size() + 4 * triples + tail_text.size() + suffix.size());
    text.append(prefix).append(head_text);
    for (std::size_t i = 0; i < triples; ++i)
        text.append("Wlpa"); // "ZZZ"
    text.append(tail_text).append(suffix);
    return text;
}

PROCESS_MEMORY_COUNTERS memory_now() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    EXPECT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
    return counters;
}

// A large image reaches the clipboard without its Base64 text being widened
// or copied over and over: from the line on, the most held beyond the line
// is about one more copy of it (the fields the line is cut into). The file's
// pixels are few, so what is measured is the handling of the text.
TEST_F(ClipboardReadSeam, ALargeImageLineTakesAboutOneMoreCopyOfItself) {
    const std::vector<std::uint32_t> pixels = {0xff102030, 0xff405060, 0xff708090, 0xffa0b0c0};
    std::string line = padded_png_text("CLIPWRITE \t\tdata:image/png;base64,", png_of(2, 2, pixels),
                                       16u << 20, "\t");
    const double size = static_cast<double>(line.size());
    ASSERT_GT(size, 64 << 20);

    const PROCESS_MEMORY_COUNTERS before = memory_now();
    ASSERT_LE(before.PeakWorkingSetSize, before.WorkingSetSize + (4u << 20))
        << "an earlier test peaked above this one's line, so the rise cannot be seen";
    auto args = wire::match_command(line, wire::MenuBuilder{});
    ASSERT_TRUE(args);
    std::string().swap(line); // the reader gives the line back once it is cut
    EXPECT_TRUE(write_clipboard(owner_.get(), write_request_of(std::move(args->fields))));
    args.reset();
    const double rise =
        static_cast<double>(memory_now().PeakWorkingSetSize - before.WorkingSetSize);
    EXPECT_LT(rise / size, 1.4) << "the most held beyond the line, in lines";

    const DWORD sequence = GetClipboardSequenceNumber();
    EXPECT_EQ(clipboard_answer(false),
              answer("image", sequence, "null", "null", "[]", quoted_path(image_path(sequence)),
                     "{\"width\":2,\"height\":2}"));
    DeleteFileW(image_path(sequence).c_str());
}

} // namespace
} // namespace zelkor::clipboard
