#include "services/os/services_area.h"

#include "common/utf8.h"
#include "services/os/app_icon.h"
#include "services/os/os_services.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::services {
namespace {

host::Context* g_context = nullptr;

// The icons APPICON set; empty until then and after a reset. The app icon is
// never replaced here, so a reset can always go back to it.
IconSet& appicon_icons() {
    static IconSet icons;
    return icons;
}

const IconSet& current_icons() {
    return appicon_icons() ? appicon_icons() : app_icon();
}

bool takes_app_icons(const std::string& id) {
    return id == wire::kMainWindowId || g_context->facts.no_main_window;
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
    IconSet& held = appicon_icons();
    if (args.text.empty()) {
        const IconSet& app = app_icon();
        // Sent before the old icons go, so no window ever holds a destroyed one.
        send_to_app_windows(app.big_icon(), app.small_icon());
        held = IconSet{};
        return;
    }
    IconSet loaded = load_icon_set(to_utf16(args.text));
    if (!loaded) return;
    send_to_app_windows(loaded.big_icon(), loaded.small_icon());
    held = std::move(loaded);
}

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

} // namespace

const IconSet& app_icon() {
    static const IconSet icons = [] {
        const std::string& path = g_context->facts.settings.icon_path;
        return path.empty() ? IconSet{} : load_icon_set(zelkor::to_utf16(path));
    }();
    return icons;
}

void install(host::Context& context) {
    g_context = &context;
    context.seams.on_window_created(window_created);
    wire::set_ui_handler(wire::CommandId::appicon, appicon);
    using wire::CommandId;
    wire::set_ui_handler(CommandId::secret, answered([](std::string_view text) {
                             return answer_secret(secret_request(text));
                         }));
    wire::set_ui_handler(CommandId::login, answered([](std::string_view text) {
                             return answer_login(login_request(text), g_context->facts.app_name);
                         }));
    wire::set_ui_handler(CommandId::power, answered([](std::string_view text) {
                             return answer_power(power_request(text));
                         }));
    wire::set_ui_handler(CommandId::shell, answered([](std::string_view text) {
                             return answer_shell(shell_request(text),
                                                 g_context->facts.owner_window);
                         }));
    wire::set_ui_handler(CommandId::sound, sound);
}

} // namespace zelkor::services
