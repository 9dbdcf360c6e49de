// The clipboard under Wine, with a 4000 x 3000 image and 1 MB of text:
//   - CLIPWRITE through the launcher (no main window): from sending the line to
//     the clipboard being free again with the new contents;
//   - the read that GET answers, at its seam in this program (the clipboard
//     area installed here, with a window of its own): for the image, the bitmap
//     decoded and saved as a PNG file.
// Baselines measured in the same run, in this program: for the image, GDI+
// decoding the same PNG file (to 32-bit ARGB) and encoding it as a PNG file
// again; for the text, this program putting the same text on the clipboard,
// and reading the text the launcher wrote, directly. Each figure is the median
// of the runs.
//   clipboard_bench.exe [runs]   (ZELKOR_TEST_LAUNCHER as for the tests; 5 runs by default)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "headless_launcher.h"
#include "services/clipboard/clipboard_area.h"
#include "services/clipboard/clipboard_read.h"
#include "host/context.h"
#include "peer.h"
#include "tools/icon_images.h"

namespace {

using namespace bench;
using namespace peer;
using namespace Gdiplus::DllExports;

constexpr UINT kWidth = 4000, kHeight = 3000;
constexpr std::size_t kTextBytes = 1 << 20;

int cannot_measure(const std::string& why) {
    return bench::cannot_measure("clipboard_bench", why);
}

// A photo-like image: smooth gradients with a little noise, so that PNG neither
// collapses it nor meets pure noise.
bool write_test_png(const std::wstring& path) {
    std::vector<std::uint32_t> pixels(std::size_t{kWidth} * kHeight);
    std::uint32_t noise = 12345;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const std::uint32_t n = noise >> 29;
            pixels[std::size_t{y} * kWidth + x] = 0xff000000u | ((x * 255 / kWidth + n) << 16) |
                                                  ((y * 255 / kHeight + n) << 8) |
                                                  (((x + y) & 0xff) ^ n);
        }
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(kWidth, kHeight, kWidth * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &bitmap) != Gdiplus::Ok)
        return false;
    const zelkor::tools::UniqueGdipImage image(bitmap);
    return GdipSaveImageToFile(bitmap, path.c_str(), zelkor::tools::png_encoder(), nullptr) ==
           Gdiplus::Ok;
}

// ms to decode the PNG file to 32-bit ARGB; negative on failure.
double decode_ms(const std::wstring& path) {
    const double start = now_ms();
    const zelkor::tools::UniqueGdipImage image = zelkor::tools::load_image(path);
    if (!image) return -1;
    auto* bitmap = static_cast<Gdiplus::GpBitmap*>(image.get());
    const Gdiplus::GpRect all{0, 0, static_cast<INT>(kWidth), static_cast<INT>(kHeight)};
    Gdiplus::BitmapData bits{};
    if (GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &bits) !=
        Gdiplus::Ok)
        return -1;
    GdipBitmapUnlockBits(bitmap, &bits);
    return now_ms() - start;
}

// ms to encode the decoded image as a PNG file; negative on failure.
double encode_ms(const std::wstring& from, const std::wstring& to) {
    const zelkor::tools::UniqueGdipImage image = zelkor::tools::load_image(from);
    if (!image || decode_ms(from) < 0) return -1;
    const double start = now_ms();
    if (GdipSaveImageToFile(image.get(), to.c_str(), zelkor::tools::png_encoder(), nullptr) !=
        Gdiplus::Ok)
        return -1;
    return now_ms() - start;
}

bool open_when_free(HWND window) {
    const double give_up = now_ms() + 60000;
    while (!OpenClipboard(window))
        if (now_ms() > give_up)
            return false;
        else
            Sleep(0);
    return true;
}

// ms from sending the CLIPWRITE line until the clipboard is free with new
// contents; negative when nothing changed in time.
double clipwrite_ms(PipeServer& wire, HWND window, const std::string& fields) {
    const DWORD before = GetClipboardSequenceNumber();
    const double start = now_ms();
    if (!wire.write_line("CLIPWRITE " + fields)) return -1;
    while (GetClipboardSequenceNumber() == before)
        if (now_ms() - start > 60000)
            return -1;
        else
            Sleep(0);
    if (!open_when_free(window)) return -1;
    const double elapsed = now_ms() - start;
    CloseClipboard();
    return elapsed;
}

// ms for the clipboard read; negative when its answer does not start with `kind`.
double read_ms(const std::string& starts) {
    const double start = now_ms();
    const std::string answer = zelkor::clipboard::clipboard_answer(false);
    const double elapsed = now_ms() - start;
    return answer.starts_with(starts) ? elapsed : -1;
}

// ms to put the text on the clipboard directly; negative on failure.
double direct_put_ms(HWND window, const std::wstring& text) {
    const double start = now_ms();
    if (!open_when_free(window)) return -1;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    zelkor::UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (block) {
        std::memcpy(GlobalLock(block.get()), text.c_str(), bytes);
        GlobalUnlock(block.get());
        if (SetClipboardData(CF_UNICODETEXT, block.get())) block.release();
    }
    CloseClipboard();
    return block ? -1 : now_ms() - start;
}

// ms to read the clipboard's text directly; negative unless it is `text`.
double direct_get_ms(HWND window, const std::wstring& text) {
    const double start = now_ms();
    if (!open_when_free(window)) return -1;
    HANDLE got = GetClipboardData(CF_UNICODETEXT);
    const void* data = got ? GlobalLock(got) : nullptr;
    const std::wstring copy =
        data ? std::wstring(static_cast<const wchar_t*>(data)) : std::wstring();
    if (data) GlobalUnlock(got);
    CloseClipboard();
    const double elapsed = now_ms() - start;
    return copy == text ? elapsed : -1;
}

void print(const char* what, double value, const char* base_name, double base) {
    std::printf("%-28s %9.1f ms   %-30s %9.1f ms   ratio %6.2f\n", what, value, base_name, base,
                value / base);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc >= 2 ? std::max(1, _wtoi(argv[1])) : 5;
    if (!file_exists(launcher_exe()))
        return cannot_measure("ZELKOR_TEST_LAUNCHER must name the built launcher");
    if (!zelkor::tools::start_gdiplus() || !zelkor::tools::png_encoder())
        return cannot_measure("GDI+ or its PNG encoder is missing");
    const std::wstring folder = scratch_folder("clipboard-bench");
    const std::wstring png = folder + L"image.png", again = folder + L"again.png";
    if (!write_test_png(png)) return cannot_measure("cannot write the test image");
    // One line of text, nothing the wire escapes; some of it outside ASCII.
    std::string text;
    while (text.size() < kTextBytes)
        text += "clipboard text of a benchmark, caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac 42. ";
    text.resize(kTextBytes - kTextBytes % 4);
    const std::wstring wide_text = widen(text);
    if (narrow(wide_text) != text) return cannot_measure("the text does not round-trip");

    // The read runs here, as the launcher's UI thread would run it.
    zelkor::host::Context context;
    zelkor::clipboard::install(context);
    zelkor::UniqueWindow window(CreateWindowExW(0, L"STATIC", L"clipboard bench", 0, 0, 0, 0, 0,
                                                HWND_MESSAGE, nullptr, nullptr, nullptr));
    context.facts.owner_window = window.get();

    HeadlessLauncher app("clipboard-bench");
    if (auto problem = app.start()) return cannot_measure(*problem);
    PipeServer& wire = app.wire;
    const std::string image_field = "\t\t" + [&] {
        std::string f;
        for (char ch : narrow(png)) {
            if (ch == '\\') f += '\\';
            f += ch;
        }
        return f;
    }();

    std::vector<double> write_image, read_image, decode, encode, write_text, read_text, put, get;
    for (int run = 0; run < runs; ++run) {
        const double wi = clipwrite_ms(wire, window.get(), image_field);
        const double ri = read_ms("{\"kind\":\"image\"");
        const double d = decode_ms(png);
        const double e = encode_ms(png, again);
        const double wt = clipwrite_ms(wire, window.get(), text);
        const double rt = read_ms("{\"kind\":\"text\"");
        // The direct read gets the launcher's text as the clipboard read did:
        // from the other process, not from this one's own block.
        const double wt2 = clipwrite_ms(wire, window.get(), text);
        const double g = direct_get_ms(window.get(), wide_text);
        const double p = direct_put_ms(window.get(), wide_text);
        if (wi < 0 || ri < 0 || d < 0 || e < 0 || wt < 0 || rt < 0 || wt2 < 0 || g < 0 || p < 0) {
            app.quit();
            return cannot_measure("a write or read failed in run " + std::to_string(run + 1) +
                                  "\n" + app.stderr_text());
        }
        write_image.push_back(wi);
        read_image.push_back(ri);
        decode.push_back(d);
        encode.push_back(e);
        write_text.insert(write_text.end(), {wt, wt2});
        read_text.push_back(rt);
        put.push_back(p);
        get.push_back(g);
    }
    app.quit();
    DeleteFileW(png.c_str());
    DeleteFileW(again.c_str());

    std::printf("clipboard, %u x %u image and %zu KB of text, median of %d runs\n", kWidth, kHeight,
                text.size() / 1024, runs);
    print("CLIPWRITE image (PNG file)", median(write_image), "GDI+ decode of the PNG",
          median(decode));
    print("read image (saved as PNG)", median(read_image), "GDI+ encode as PNG", median(encode));
    print("CLIPWRITE 1 MB text", median(write_text), "direct clipboard put", median(put));
    print("read 1 MB text", median(read_text), "direct clipboard get", median(get));
    return 0;
}
