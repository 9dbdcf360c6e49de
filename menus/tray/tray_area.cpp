#include "menus/tray/tray_area.h"

#include <memory>

#include "common/ui_thread.h"
#include "menus/kit/menu_operations.h"
#include "menus/tray/tray_icon.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"

namespace zelkor::tray {
namespace {

using wire::CommandArgs;
using wire::CommandId;

class TrayArea;

// The installed tray, for GET traypos (the queries area asks icon_rect()).
// Set while the area list holds the area; UI thread.
TrayArea*& installed() {
    static TrayArea* area = nullptr;
    return area;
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
        context.seams.on_shutdown([this] { icon_.remove_at_exit(); });
        serve_notifications(context.seams, icon_);
        installed() = this;
    }
    ~TrayArea() override {
        if (installed() == this) installed() = nullptr;
    }

    const TrayIcon& icon() const { return icon_; }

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

std::optional<RECT> icon_rect() {
    const TrayArea* area = installed();
    return area ? area->icon().rect() : std::nullopt;
}

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<TrayArea>(context);
}

} // namespace zelkor::tray
