#include <windows.h>

#include <memory>

#include "common/diagnostics.h"
#include "common/guarded.h"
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

void keystroke(CommandArgs& args) {
    const auto keys = menus::combination_to_keys(args.text);
    bool ok = false;
    if (keys) {
        ok = menus::type_keys(*keys);
        if (!ok) log_win32_failure(GetLastError(), "SendInput");
    }
    wire::send_got(args.reply_id, keystroke_reply(ok));
}

class HotkeysArea final : public host::Area {
  public:
    explicit HotkeysArea(host::Context& context) {
        wire::set_ui_handler(CommandId::hkreg, [this](CommandArgs& args) {
            apply({std::move(args.fields[0]), std::move(args.fields[1]), std::move(args.reply_id)});
        });
        wire::set_ui_handler(CommandId::hkunreg, [this](CommandArgs& args) {
            apply({std::move(args.text), {}, {}});
        });
        wire::set_ui_handler(CommandId::keystroke, keystroke);
        context.seams.on_message([this](HWND, UINT message, WPARAM wparam, LPARAM) {
            return on_message(message, wparam);
        });
    }

  private:
    void apply(const HotkeyRequest& request) {
        OwnerWindowHotkeys system;
        const HotkeyOutcome outcome = table_.apply(request, system);
        if (outcome.diagnostic) write_stderr(*outcome.diagnostic);
        if (outcome.reply) wire::send_got(request.reply_id, *outcome.reply);
    }

    std::optional<LRESULT> on_message(UINT message, WPARAM wparam) const {
        if (message != WM_HOTKEY) return std::nullopt;
        guarded("a hotkey press", [&] {
            if (auto name = table_.name_of(static_cast<int>(wparam)))
                wire::send_line(wire::events::kHotkey + *name);
        });
        return 0;
    }

    HotkeyTable table_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<HotkeysArea>(context);
}

} // namespace zelkor::hotkeys
