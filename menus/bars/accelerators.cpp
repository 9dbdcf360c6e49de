#include "menus/bars/accelerators.h"

#include <map>

#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "menus/kit/menu_operations.h"
#include "windows/window_state.h"
#include "wire/events.h"
#include "wire/pipe_transport.h"

namespace zelkor::menus {
namespace {

using Subscription = EventSubscription<ICoreWebView2Controller, EventRegistrationToken>;

std::map<std::string, Subscription>& subscriptions() {
    // Never destroyed: at exit the controllers may already be gone.
    static auto* map = new std::map<std::string, Subscription>;
    return *map;
}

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
    try {
        COREWEBVIEW2_KEY_EVENT_KIND kind{};
        UINT virtual_key = 0;
        if (args && SUCCEEDED(args->get_KeyEventKind(&kind)) &&
            kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN &&
            SUCCEEDED(args->get_VirtualKey(&virtual_key)))
            key_down(virtual_key, args);
    } catch (...) {
        log_exception("accelerator key");
    }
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

void attach_accelerators(const host::WebviewReady& ready, bool debug) {
    if (!ready.controller) return;
    subscriptions()[ready.window_id] = subscribe(
        ready.controller, &ICoreWebView2Controller::add_AcceleratorKeyPressed,
        &ICoreWebView2Controller::remove_AcceleratorKeyPressed,
        make_com<AccelHandler>(ready.window_id, debug).get(), "add_AcceleratorKeyPressed");
}

void detach_accelerators(const std::string& window_id) {
    subscriptions().erase(window_id);
}

} // namespace zelkor::menus
