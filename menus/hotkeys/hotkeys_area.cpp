#include <windows.h>

#include "common/diagnostics.h"
#include "menus/hotkeys/hotkey_table.h"
#include "menus/hotkeys/hotkeys.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/events.h"
#include "wire/pipe_transport.h"

namespace zelkor::hotkeys {
namespace {

static_assert(kNoRepeat == MOD_NOREPEAT);

using wire::CommandArgs;
using wire::CommandId;

class OwnerWindowHotkeys final : public HotkeySystem {
  public:
    std::optional<menus::ComboKeys> keys_of(std::string_view combination) override {
        return menus::combination_to_keys(combination);
    }
    bool register_hotkey(int id, unsigned flags, std::uint16_t key) override {
        if (RegisterHotKey(windows::owner_window(), id, flags, key)) return true;
        log_win32_failure(GetLastError(), "RegisterHotKey");
        return false;
    }
    void unregister_hotkey(int id) override {
        if (!UnregisterHotKey(windows::owner_window(), id))
            log_win32_failure(GetLastError(), "UnregisterHotKey");
    }
};

HotkeyTable& table() {
    static HotkeyTable hotkeys;
    return hotkeys;
}

void apply(const HotkeyRequest& request) {
    OwnerWindowHotkeys system;
    const HotkeyOutcome outcome = table().apply(request, system);
    if (outcome.diagnostic) write_stderr(*outcome.diagnostic);
    if (outcome.reply) wire::send_got(request.reply_id, *outcome.reply);
}

void hkreg(CommandArgs& args) {
    apply({std::move(args.fields[0]), std::move(args.fields[1]), std::move(args.reply_id)});
}

void hkunreg(CommandArgs& args) {
    apply({std::move(args.text), {}, {}});
}

void keystroke(CommandArgs& args) {
    const auto keys = menus::combination_to_keys(args.text);
    bool ok = false;
    if (keys) {
        ok = menus::type_keys(*keys);
        if (!ok) log_win32_failure(GetLastError(), "SendInput");
    }
    wire::send_got(args.reply_id, keystroke_reply(ok));
}

std::optional<LRESULT> on_message(HWND, UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_HOTKEY) return std::nullopt;
    try {
        if (auto name = table().name_of(static_cast<int>(wparam)))
            wire::send_line(wire::events::kHotkey + *name);
    } catch (...) {
        log_exception("a hotkey press");
    }
    return 0;
}

} // namespace

void install(host::Context& context) {
    wire::set_ui_handler(CommandId::hkreg, hkreg);
    wire::set_ui_handler(CommandId::hkunreg, hkunreg);
    wire::set_ui_handler(CommandId::keystroke, keystroke);
    context.seams.on_message(on_message);
}

} // namespace zelkor::hotkeys
