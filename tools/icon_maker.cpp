// Development tool: draws the launcher's application icon and writes it as a
// multi-size .ico (the same PNG images the icon mode embeds). Its output is
// committed as assets/zelkor.ico; rerun it only to change the artwork:
//   wine-run.sh zelkor_icon_maker.exe <out.ico>
#include "tools/icon_images.h"

#include <cstdio>
#include <vector>

#include "tools/icon_group.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Twice the largest icon edge, so each output size is a reduction of the artwork and never an
// enlargement.
constexpr int kCanvas = 512;

using UniquePath = zelkor::UniqueGdip<GpPath, GdipDeletePath>;
using zelkor::tools::UniqueGdipBrush;

// A rounded tile with a diagonal gradient and a white letter Z.
zelkor::tools::UniqueGdipImage draw_artwork() {
    zelkor::tools::UniqueGdipImage bitmap = zelkor::tools::new_argb_bitmap(kCanvas);
    if (!bitmap) return {};
    GpGraphics* raw_graphics = nullptr;
    if (GdipGetImageGraphicsContext(bitmap.get(), &raw_graphics) != Ok) return {};
    // Declared after the bitmap, so an early return deletes the graphics before the image it draws
    // on.
    const zelkor::tools::UniqueGdipGraphics graphics(raw_graphics);
    GdipSetSmoothingMode(graphics.get(), SmoothingModeAntiAlias);
    // Fully transparent, which is what remains visible outside the rounded corners.
    GdipGraphicsClear(graphics.get(), 0x00000000);

    // The tile spans 16 to 496. The corner value is the width of the arc's bounding box, so the
    // radius is 96.
    constexpr int margin = 16, corner = 192, edge = kCanvas - margin;
    GpPath* raw_path = nullptr;
    if (GdipCreatePath(FillModeAlternate, &raw_path) != Ok) return {};
    const UniquePath tile(raw_path);
    // Angles run clockwise from the positive x axis. The arcs go top left, top right, bottom
    // right, bottom left; GDI+ joins each to the next with a straight line, and closing the figure
    // adds the left side. Reordering them would cross the outline.
    GdipAddPathArcI(tile.get(), margin, margin, corner, corner, 180, 90);
    GdipAddPathArcI(tile.get(), edge - corner, margin, corner, corner, 270, 90);
    GdipAddPathArcI(tile.get(), edge - corner, edge - corner, corner, corner, 0, 90);
    GdipAddPathArcI(tile.get(), margin, edge - corner, corner, corner, 90, 90);
    GdipClosePathFigure(tile.get());

    const GpPoint from{margin, margin}, to{edge, edge};
    GpLineGradient* raw_gradient = nullptr;
    if (GdipCreateLineBrushI(&from, &to, 0xff14b8a6, 0xff0f4c81, WrapModeTile, &raw_gradient) != Ok)
        return {};
    // A line gradient is a kind of brush, so the general brush handle can own it.
    const UniqueGdipBrush gradient(raw_gradient);
    GdipFillPath(graphics.get(), gradient.get(), tile.get());

    // The Z fills the square from 136 to 376, centred on 256, with bars 54 high. The point count
    // passed to the fill below must match this list.
    const GpPoint letter[] = {{136, 136}, {376, 136}, {376, 190}, {214, 322}, {376, 322},
                              {376, 376}, {136, 376}, {136, 322}, {298, 190}, {136, 190}};
    GpSolidFill* raw_white = nullptr;
    if (GdipCreateSolidFill(0xffffffff, &raw_white) != Ok) return {};
    const UniqueGdipBrush white(raw_white);
    GdipFillPolygonI(graphics.get(), white.get(), letter, 10, FillModeAlternate);
    return bitmap;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: zelkor_icon_maker <out.ico>\n", stderr);
        return 2;
    }
    // The encoder lookup relies on GDI+ being started first. This check also covers the
    // dereference in the loop, because the lookup result is cached.
    if (!zelkor::tools::start_gdiplus() || !zelkor::tools::png_encoder()) return 1;
    const zelkor::tools::UniqueGdipImage artwork = draw_artwork();
    if (!artwork) return 1;

    std::vector<std::vector<std::uint8_t>> pngs;
    std::vector<zelkor::tools::IcoImage> images;
    for (const int size : zelkor::tools::kIconSizes) {
        auto png =
            zelkor::tools::render_square_png(artwork.get(), size, *zelkor::tools::png_encoder());
        if (!png) return 1;
        pngs.push_back(std::move(*png));
    }
    for (std::size_t i = 0; i < pngs.size(); ++i)
        images.push_back({zelkor::tools::kIconSizes[i], pngs[i]});
    // Each IcoImage only views bytes held in pngs, so pngs has to stay alive and unchanged through
    // this call.
    const auto ico = zelkor::tools::build_ico_file(images);
    if (!ico) return 1;

    // Opening truncates an existing file, so it waits until the whole icon has been built.
    FILE* out = _wfopen(argv[1], L"wb");
    if (!out) return 1;
    const bool written = std::fwrite(ico->data(), 1, ico->size(), out) == ico->size();
    // fclose stands first so that it runs even after a short write; it can also fail itself when
    // buffered data is flushed.
    return std::fclose(out) == 0 && written ? 0 : 1;
}
