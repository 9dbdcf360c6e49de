#include "menus/tray/tray_area.h"

#include <memory>

#include "common/ui_thread.h"
#include "menus/kit/menu_operations.h"
#include "menus/tray/tray_icon.h"
#include "menus/tray/tray_position.h"
#include "windows/screens_win.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"
#include "wire/query_keys.h"

namespace zelkor::tray {
namespace {

using wire::CommandArgs;
using wire::CommandId;

// GET traypos: "null" while no icon is shown.
std::string traypos_answer(const std::optional<RECT>& shown) {
    if (!shown) return "null";
    const RECT rect = *shown;
    const auto screens = windows::enumerate_screens();
    const POINT top_left{rect.left, rect.top};
    const auto index = windows::screen_of_monitor(
        screens,
        reinterpret_cast<std::uintptr_t>(MonitorFromPoint(top_left, MONITOR_DEFAULTTONEAREST)));
    return tray_rect_json(windows::rect_of(rect), index ? &screens[*index] : nullptr);
}

class TrayArea final : public host::Area {
  public:
    explicit TrayArea(host::Context& context) : icon_(context.facts) {
        wire::set_reader_handler(CommandId::traybegin,
                                 [this](const CommandArgs& args) { begin_block(args); });
        wire::set_reader_handler(CommandId::trayend, [this](const CommandArgs&) { end_block(); });
        wire::set_ui_handler(CommandId::trayremove, [this](CommandArgs&) {
            TrayRequest request;
            request.remove = true;
            icon_.apply(std::move(request));
        });
        context.seams.on_message([this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
            return icon_.on_message(window, message, wparam, lparam);
        });
        // An elevated launcher still hears of a new notification area from
        // the shell, which is not elevated.
        context.seams.on_started([] {
            ChangeWindowMessageFilterEx(windows::owner_window(), taskbar_created_message(),
                                        MSGFLT_ALLOW, nullptr);
        });
        context.seams.on_shutdown([this] { icon_.remove_at_exit(); });
        serve_notifications(context.seams, icon_);
        wire::set_query_answer(wire::QueryKind::traypos,
                               [this](std::string_view) { return traypos_answer(icon_.rect()); });
    }

  private:
    void begin_block(const CommandArgs& args) {
        building_ = tray_request_from(args.fields);
        menus::reset_item_lists();
    }

    // The dispatcher posts no UI handler for the block's end: the request with
    // its items is handed over from here.
    void end_block() {
        building_.items = menus::take_item_lists();
        auto posted = std::make_shared<TrayRequest>(building_);
        wire::post_to_ui(
            std::make_unique<UiTask>([this, posted] { icon_.apply(std::move(*posted)); }));
    }

    TrayIcon icon_;
    // The block under construction; the pipe reader thread's alone.
    TrayRequest building_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<TrayArea>(context);
}

} // namespace zelkor::tray
