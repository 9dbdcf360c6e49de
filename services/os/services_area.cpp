#include "services/os/services_area.h"

#include <optional>

#include "common/utf8.h"
#include "services/os/app_icon.h"
#include "services/os/os_services.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::services {
namespace {

// The request/answer services: one GOT for every request that passed the reader.
template <typename Answer> wire::UiHandler answered(Answer answer) {
    return [answer](wire::CommandArgs& args) {
        const ServiceRequest request = service_request(args);
        wire::send_got(request.reply_id, answer(request.text));
    };
}

void sound(wire::CommandArgs& args) {
    const SoundRequest request = sound_request(args);
    wire::send_got(request.reply_id, play_sound(request.name));
}

class ServicesArea final : public host::Area {
  public:
    explicit ServicesArea(host::Context& context) : context_(context) {
        context.seams.on_window_created(
            [this](const std::string& id, HWND window) { window_created(id, window); });
        wire::set_ui_handler(wire::CommandId::appicon,
                             [this](wire::CommandArgs& args) { appicon(args); });
        using wire::CommandId;
        wire::set_ui_handler(CommandId::secret, answered([](std::string_view text) {
                                 return answer_secret(secret_request(text));
                             }));
        wire::set_ui_handler(CommandId::login, answered([this](std::string_view text) {
                                 return answer_login(login_request(text), context_.facts.app_name);
                             }));
        wire::set_ui_handler(CommandId::power, answered([](std::string_view text) {
                                 return answer_power(power_request(text));
                             }));
        wire::set_ui_handler(CommandId::shell, answered([this](std::string_view text) {
                                 return answer_shell(shell_request(text),
                                                     context_.facts.owner_window);
                             }));
        wire::set_ui_handler(CommandId::sound, sound);
    }

  private:
    // The icons of ZELKOR_ICON, read on first use; empty when it is unset or unreadable.
    const IconSet& app_icon() {
        if (!app_icons_) {
            const std::string& path = context_.facts.settings.icon_path;
            app_icons_ = path.empty() ? IconSet{} : load_icon_set(zelkor::to_utf16(path));
        }
        return *app_icons_;
    }

    const IconSet& current_icons() { return appicon_icons_ ? appicon_icons_ : app_icon(); }

    bool takes_app_icons(const std::string& id) {
        return id == wire::kMainWindowId || context_.facts.no_main_window;
    }

    void window_created(const std::string& id, HWND window) {
        if (!takes_app_icons(id)) return;
        if (const IconSet& icons = current_icons())
            send_window_icons(window, icons.big_icon(), icons.small_icon());
    }

    // The main window, or every secondary window when there is none.
    void send_to_app_windows(HICON big, HICON small) {
        if (HWND main = windows::main_window()) {
            send_window_icons(main, big, small);
            return;
        }
        for (const auto& [id, record] : windows::registry())
            send_window_icons(record.window, big, small);
    }

    void appicon(wire::CommandArgs& args) {
        if (args.text.empty()) {
            const IconSet& app = app_icon();
            // Sent before the old icons go, so no window ever holds a destroyed one.
            send_to_app_windows(app.big_icon(), app.small_icon());
            appicon_icons_ = IconSet{};
            return;
        }
        IconSet loaded = load_icon_set(to_utf16(args.text));
        if (!loaded) return;
        send_to_app_windows(loaded.big_icon(), loaded.small_icon());
        appicon_icons_ = std::move(loaded);
    }

    host::Context& context_;
    std::optional<IconSet> app_icons_;
    // The icons APPICON set; empty until then and after a reset. The app icon
    // is never replaced here, so a reset can always go back to it.
    IconSet appicon_icons_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<ServicesArea>(context);
}

} // namespace zelkor::services
