#include "services/taskbar/taskbar_area.h"

#include <windows.h>
#include <shobjidl.h>

#include <cstring>
#include <optional>

#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/win_handles.h"
#include "services/app_identity/app_identity.h"
#include "services/taskbar/taskbar_plan.h"
#include "windows/window_state.h"
#include "wire/command_table.h"

namespace zelkor::taskbar {
namespace {

// The disc with its text, or none when the bitmap cannot be made.
UniqueIcon draw_badge(const BadgePlan& plan) {
    const UniqueWindowDc screen(WindowDc{nullptr, GetDC(nullptr)});
    const UniqueMemoryDc dc(CreateCompatibleDC(screen.get().dc));
    if (!dc) return {};
    const BITMAPINFO format = top_down_argb_format(plan.size, plan.size);
    void* bits = nullptr;
    UniqueGdiObject colour(CreateDIBSection(dc.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!colour || !bits) return {};
    const std::size_t count = static_cast<std::size_t>(plan.size) * plan.size;
    std::memset(bits, 0, count * sizeof(std::uint32_t));
    {
        const SelectedObject bitmap(dc.get(), colour.get());
        const UniqueGdiObject brush(CreateSolidBrush(kBadgeColour));
        const UniqueGdiObject pen(CreatePen(PS_SOLID, 1, kBadgeColour));
        const UniqueGdiObject font(CreateFontW(
            plan.font_height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI"));
        const SelectedObject with_brush(dc.get(), brush.get());
        const SelectedObject with_pen(dc.get(), pen.get());
        const SelectedObject with_font(dc.get(), font.get());
        Ellipse(dc.get(), 0, 0, plan.size, plan.size);
        SetTextColor(dc.get(), 0xFFFFFF);
        SetBkMode(dc.get(), TRANSPARENT);
        RECT box{0, 0, plan.size, plan.size};
        DrawTextW(dc.get(), plan.text.c_str(), static_cast<int>(plan.text.size()), &box,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        GdiFlush();
    }
    alpha_from_colour({static_cast<std::uint32_t*>(bits), count});
    const UniqueGdiObject mask(CreateBitmap(plan.size, plan.size, 1, 1, nullptr));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = static_cast<HBITMAP>(mask.get());
    info.hbmColor = static_cast<HBITMAP>(colour.get());
    return UniqueIcon(CreateIconIndirect(&info));
}

// Registered by name: the shell sends it to every window whose button it made.
UINT button_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

class TaskbarArea final : public host::Area {
  public:
    explicit TaskbarArea(host::Context& context) : context_(context) {
        wire::set_ui_handler(wire::CommandId::attention,
                             [this](wire::CommandArgs& args) { attention(args); });
        wire::set_ui_handler(wire::CommandId::badge,
                             [this](wire::CommandArgs& args) { badge(args); });
        wire::set_ui_handler(wire::CommandId::progress,
                             [this](wire::CommandArgs& args) { progress(args); });
        context.seams.on_window_created([this](const std::string&, HWND window) {
            app_identity::set_window_identity(window, context_.facts);
            // An elevated launcher still hears from the shell, which is not.
            if (window == main_window())
                ChangeWindowMessageFilterEx(window, button_created_message(), MSGFLT_ALLOW,
                                            nullptr);
        });
        context.seams.on_message([this](HWND window, UINT message, WPARAM, LPARAM) {
            if (message == button_created_message() && window == main_window()) button_created();
            return std::optional<LRESULT>();
        });
        context.seams.on_started([this] { started(); });
    }

  private:
    HWND main_window() const { return windows::main_window(); }

    // Created on first use, tried once.
    ITaskbarList3* taskbar_list() {
        if (list_tried_) return list_.get();
        list_tried_ = true;
        com_ptr<ITaskbarList3> created;
        if (!check_hr(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_ITaskbarList3, reinterpret_cast<void**>(created.put())),
                      "CoCreateInstance(TaskbarList)") ||
            !created)
            return nullptr;
        if (!check_hr(created->HrInit(), "ITaskbarList::HrInit")) return nullptr;
        list_ = std::move(created);
        return list_.get();
    }

    void attention(wire::CommandArgs& args) {
        HWND window = main_window();
        if (!window) return;
        const FlashPlan plan = flash_plan(args.number);
        FLASHWINFO info{};
        info.cbSize = plan.cb_size;
        info.hwnd = window;
        info.dwFlags = plan.flags;
        info.uCount = plan.count;
        info.dwTimeout = plan.timeout;
        FlashWindowEx(&info);
    }

    void badge(wire::CommandArgs& args) {
        HWND window = main_window();
        if (!window) return;
        ITaskbarList3* list = taskbar_list();
        if (!list) return;
        UniqueIcon next;
        if (!args.text.empty())
            next = draw_badge(badge_plan(args.text, GetSystemMetrics(SM_CXSMICON)));
        check_hr(list->SetOverlayIcon(window, next.get(), next ? L"badge" : nullptr),
                 "ITaskbarList3::SetOverlayIcon");
        badge_ = std::move(next);
    }

    void show_progress(ITaskbarList3* list, HWND window) {
        if (!progress_.shown) {
            check_hr(list->SetProgressState(window, TBPF_NOPROGRESS), "SetProgressState");
            return;
        }
        check_hr(list->SetProgressState(window, TBPF_NORMAL), "SetProgressState");
        check_hr(list->SetProgressValue(window, progress_.completed, progress_.total),
                 "SetProgressValue");
    }

    void progress(wire::CommandArgs& args) {
        HWND window = main_window();
        if (!window) return;
        ITaskbarList3* list = taskbar_list();
        if (!list) return;
        progress_ = progress_plan(args.fraction);
        show_progress(list, window);
    }

    // The shell made the main window's button anew (first show, a hide and
    // show, Explorer restarted, or a call before the button existed failed):
    // it starts bare.
    void button_created() {
        if (!badge_ && !progress_.shown) return;
        HWND window = main_window();
        ITaskbarList3* list = taskbar_list();
        if (!window || !list) return;
        if (badge_)
            check_hr(list->SetOverlayIcon(window, badge_.get(), L"badge"),
                     "ITaskbarList3::SetOverlayIcon");
        if (progress_.shown) show_progress(list, window);
    }

    void started() {
        if (context_.facts.settings.app_exe.empty()) return;
        app_identity::ensure_shortcut(context_.facts);
    }

    host::Context& context_;
    com_ptr<ITaskbarList3> list_;
    bool list_tried_ = false;
    // The shell keeps its own copy of an overlay, so the previous icon may go
    // once the new one is set; the last one is kept for a new button.
    UniqueIcon badge_;
    ProgressPlan progress_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<TaskbarArea>(context);
}

} // namespace zelkor::taskbar
