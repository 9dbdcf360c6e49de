// CAPTURE of the whole display through the launcher (no main window): from
// sending the line to its GOT reply, the PNG file written. Baseline measured
// in the same run, in this program: the same screen copy (BitBlt SRCCOPY |
// CAPTUREBLT into a compatible bitmap) and GDI+ saving it as a PNG file. Each
// figure is the median of the runs; the display is the one this program runs
// on (bench/capture_bench.sh runs it on 1280 x 800 and on 3840 x 2160).
//   capture_bench.exe [runs] [WxH]   (ZELKOR_TEST_LAUNCHER as for the tests; 5 runs by default;
//                                     with WxH it gives up unless the display has that size)
#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "bench_common.h"
#include "headless_launcher.h"
#include "common/win_handles.h"
#include "peer.h"
#include "tools/icon_images.h"

namespace {

using namespace bench;
using namespace peer;
using namespace Gdiplus::DllExports;

int cannot_measure(const std::string& why) {
    return bench::cannot_measure("capture_bench", why);
}

// ms for the screen copy and its PNG file at `path`; negative on failure.
double baseline_ms(int width, int height, const std::wstring& path) {
    const double start = now_ms();
    const zelkor::UniqueWindowDc screen(zelkor::WindowDc{nullptr, GetDC(nullptr)});
    const zelkor::UniqueMemoryDc memory(CreateCompatibleDC(screen.get().dc));
    const zelkor::UniqueGdiObject bitmap(CreateCompatibleBitmap(screen.get().dc, width, height));
    if (!screen.get().dc || !memory || !bitmap) return -1;
    {
        const zelkor::SelectedObject selected(memory.get(), bitmap.get());
        if (!selected ||
            !BitBlt(memory.get(), 0, 0, width, height, screen.get().dc, 0, 0, SRCCOPY | CAPTUREBLT))
            return -1;
    }
    Gdiplus::GpBitmap* raw = nullptr;
    const Gdiplus::Status created =
        GdipCreateBitmapFromHBITMAP(static_cast<HBITMAP>(bitmap.get()), nullptr, &raw);
    const zelkor::tools::UniqueGdipImage image(raw);
    if (created != Gdiplus::Ok ||
        GdipSaveImageToFile(raw, path.c_str(), zelkor::tools::png_encoder(), nullptr) !=
            Gdiplus::Ok)
        return -1;
    return now_ms() - start;
}

// The reply's file and size, when it is a success.
struct Captured {
    std::wstring path;
    int width = 0, height = 0;
};
std::optional<Captured> captured_of(const std::string& line, const std::string& id) {
    static const std::regex shape(
        R"re(GOT (\S+) \{"ok":true,"path":"((?:[^"\\]|\\.)*)","width":(\d+),"height":(\d+)\})re");
    std::smatch m;
    if (!std::regex_match(line, m, shape) || m[1] != id) return std::nullopt;
    // Temporary paths hold no character JSON escapes but the backslash.
    const std::string path = std::regex_replace(m[2].str(), std::regex(R"(\\\\)"), "\\");
    return Captured{widen(path), std::stoi(m[3]), std::stoi(m[4])};
}

// ms from sending CAPTURE to its reply; negative unless it is a capture of
// width x height.
double capture_ms(PipeServer& wire, int run, int width, int height, std::string& failure) {
    const std::string id = "b" + std::to_string(run);
    const double start = now_ms();
    if (!wire.write_line("CAPTURE " + id)) return -1;
    const auto line = wire.read_line(60s);
    const double elapsed = now_ms() - start;
    const auto reply = line ? captured_of(*line, id) : std::nullopt;
    if (reply) DeleteFileW(reply->path.c_str());
    if (!reply || reply->width != width || reply->height != height) {
        failure = line.value_or("no reply");
        return -1;
    }
    return elapsed;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc >= 2 ? std::max(1, _wtoi(argv[1])) : 5;
    if (!file_exists(launcher_exe()))
        return cannot_measure("ZELKOR_TEST_LAUNCHER must name the built launcher");
    if (!zelkor::tools::start_gdiplus() || !zelkor::tools::png_encoder())
        return cannot_measure("GDI+ or its PNG encoder is missing");
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (argc >= 3) {
        int want_width = 0, want_height = 0;
        if (swscanf(argv[2], L"%dx%d", &want_width, &want_height) != 2 || want_width != width ||
            want_height != height)
            return cannot_measure("the display is " + std::to_string(width) + "x" +
                                  std::to_string(height) + ", not " + narrow(argv[2]));
    }
    const std::wstring baseline_png = scratch_folder("capture-bench") + L"baseline.png";

    HeadlessLauncher app("capture-bench");
    if (auto problem = app.start()) return cannot_measure(*problem);
    PipeServer& wire = app.wire;

    // Run 0 warms both paths (first GDI+ encode, first screen copy) and is not counted.
    std::vector<double> through_launcher, direct;
    for (int run = 0; run <= runs; ++run) {
        std::string failure;
        const double c = capture_ms(wire, run, width, height, failure);
        const double b = baseline_ms(width, height, baseline_png);
        if (c < 0 || b < 0) {
            app.quit();
            return cannot_measure("a capture failed in run " + std::to_string(run) + ": " +
                                  (c < 0 ? failure : "the baseline's copy or save") + "\n" +
                                  app.stderr_text());
        }
        if (run == 0) continue;
        through_launcher.push_back(c);
        direct.push_back(b);
    }
    app.quit();
    DeleteFileW(baseline_png.c_str());

    const double value = median(through_launcher), base = median(direct);
    std::printf("capture, %d x %d display, median of %d runs\n", width, height, runs);
    std::printf("%-28s %9.1f ms   %-30s %9.1f ms   ratio %6.2f\n", "CAPTURE to its reply", value,
                "BitBlt + PNG save in-process", base, value / base);
    return 0;
}
