#include "menus/bars/accelerators.h"

#include "common/diagnostics.h"
#include "common/guarded.h"
#include "menus/kit/menu_operations.h"
#include "windows/window_state.h"
#include "wire/events.h"
#include "wire/pipe_transport.h"

namespace zelkor::menus {
namespace {

bool key_is_down(int virtual_key) {
    return GetKeyState(virtual_key) < 0;
}

// The pressed character the menu bar matches: letters in lower case, digits.
std::optional<char> accelerator_char(UINT virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z') return static_cast<char>(virtual_key - 'A' + 'a');
    if (virtual_key >= '0' && virtual_key <= '9') return static_cast<char>(virtual_key);
    return std::nullopt;
}

} // namespace

HRESULT STDMETHODCALLTYPE AccelHandler::Invoke(ICoreWebView2Controller*,
                                               ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    guarded("accelerator key", [&] {
        COREWEBVIEW2_KEY_EVENT_KIND kind{};
        UINT virtual_key = 0;
        if (args && SUCCEEDED(args->get_KeyEventKind(&kind)) &&
            kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN &&
            SUCCEEDED(args->get_VirtualKey(&virtual_key)))
            key_down(virtual_key, args);
    });
    return S_OK;
}

void AccelHandler::key_down(UINT virtual_key,
                            ICoreWebView2AcceleratorKeyPressedEventArgs* args) const {
    if (virtual_key == VK_F12 && debug_) {
        args->put_Handled(TRUE);
        if (const com_ptr<ICoreWebView2> webview = windows::webview_of_id(window_id_))
            check_hr(webview->OpenDevToolsWindow(), "OpenDevToolsWindow");
        return;
    }
    if (!key_is_down(VK_CONTROL)) return;
    const auto pressed = accelerator_char(virtual_key);
    if (!pressed) return;
    const HWND window = windows::window_of_id(window_id_);
    if (!window) return;
    const MenuCommandEntry* entry = item_commands().accelerator_match(
        window, *pressed, key_is_down(VK_MENU), key_is_down(VK_SHIFT));
    if (!entry) return;
    // A disabled match still keeps the key from the page.
    args->put_Handled(TRUE);
    if (entry->enabled) wire::send_line(wire::events::kMenu + entry->item_id);
}

AccelSubscription attach_accelerators(const host::WebviewReady& ready, bool debug) {
    return subscribe(ready.controller, &ICoreWebView2Controller::add_AcceleratorKeyPressed,
                     &ICoreWebView2Controller::remove_AcceleratorKeyPressed,
                     make_com<AccelHandler>(ready.window_id, debug).get(),
                     "add_AcceleratorKeyPressed");
}

} // namespace zelkor::menus
