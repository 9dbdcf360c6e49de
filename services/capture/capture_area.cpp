#include "services/capture/capture_area.h"

#include <windows.h>
#include <shobjidl.h>

#include <vector>

#include "services/capture/png_file.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::capture {
namespace {

// Layered windows are only copied with CAPTUREBLT.
constexpr DWORD kScreenCopy = SRCCOPY | CAPTUREBLT;

// A monitor that cannot be listed ends the listing.
BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) noexcept {
    return guarded("listing the displays",
                   [&] { reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor); })
               ? TRUE
               : FALSE;
}

std::vector<HMONITOR> display_list() {
    std::vector<HMONITOR> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors)))
        log_win32_failure(GetLastError(), "EnumDisplayMonitors");
    return monitors;
}

// The monitor's rectangle copied from the screen into a new bitmap; null on
// failure.
UniqueGdiObject copy_of_screen(const RECT& area) {
    const UniqueWindowDc screen(WindowDc{nullptr, GetDC(nullptr)});
    if (!screen.get().dc) return {};
    const UniqueMemoryDc memory(CreateCompatibleDC(screen.get().dc));
    if (!memory) return {};
    const int width = area.right - area.left, height = area.bottom - area.top;
    UniqueGdiObject bitmap(CreateCompatibleBitmap(screen.get().dc, width, height));
    if (!bitmap) return {};
    const SelectedObject selected(memory.get(), bitmap.get());
    if (!selected || !BitBlt(memory.get(), 0, 0, width, height, screen.get().dc, area.left,
                             area.top, kScreenCopy)) {
        log_win32_failure(GetLastError(), "BitBlt(screen)");
        return {};
    }
    return bitmap;
}

void capture_handler(wire::CommandArgs& args) {
    wire::send_got(args.reply_id, capture_reply(args.text));
}

void thumb_handler(wire::CommandArgs& args) {
    wire::send_got(args.reply_id, thumb_reply(read_thumb_request(args.text)));
}

} // namespace

std::string capture_reply(std::string_view index_text) {
    const int index = display_index(index_text);
    const std::vector<HMONITOR> monitors = display_list();
    if (!is_display(index, monitors.size())) return std::string(kNoSuchDisplay);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitors[static_cast<std::size_t>(index)], &info)) {
        log_win32_failure(GetLastError(), "GetMonitorInfoW");
        return std::string(kCaptureFailed);
    }
    const UniqueGdiObject bitmap = copy_of_screen(info.rcMonitor);
    if (!bitmap) return std::string(kCaptureFailed);
    const SavedPng png = save_bitmap_png(static_cast<HBITMAP>(bitmap.get()), BitmapAlpha::none);
    if (png.path.empty()) return std::string(kCaptureFailed);
    return png_reply(png.path, png.width, png.height);
}

std::string thumb_reply(const ThumbRequest& request) {
    com_ptr<IShellItemImageFactory> factory;
    if (!check_hr(SHCreateItemFromParsingName(to_utf16(request.path).c_str(), nullptr,
                                              IID_IShellItemImageFactory,
                                              reinterpret_cast<void**>(factory.put())),
                  "SHCreateItemFromParsingName") ||
        !factory)
        return std::string(kNoThumbnail);
    HBITMAP raw = nullptr;
    const HRESULT got =
        factory->GetImage(SIZE{request.size, request.size}, SIIGBF_RESIZETOFIT, &raw);
    const UniqueGdiObject bitmap(raw);
    if (!check_hr(got, "IShellItemImageFactory::GetImage") || !bitmap)
        return std::string(kNoThumbnail);
    const SavedPng png = save_bitmap_png(raw, BitmapAlpha::premultiplied);
    if (png.path.empty()) return std::string(kNoThumbnail);
    return png_reply(png.path, png.width, png.height);
}

namespace {

// No state of its own: every request makes and hands over its own file.
class CaptureArea final : public host::Area {
  public:
    CaptureArea() {
        wire::set_ui_handler(wire::CommandId::capture, capture_handler);
        wire::set_ui_handler(wire::CommandId::thumb, thumb_handler);
    }
};

} // namespace

std::unique_ptr<host::Area> install(host::Context&) {
    return std::make_unique<CaptureArea>();
}

} // namespace zelkor::capture
