#include "windows/window_state.h"

#include "launcher/host_state.h"
#include "webview/api.h"

namespace zelkor::windows {

SecRegistry& registry() {
    static SecRegistry windows;
    return windows;
}

MainState& main_state() {
    static MainState state;
    return state;
}

OpSettings& op_settings() {
    static OpSettings settings;
    return settings;
}

bool no_main_window() {
    return launcher::host().no_main_window;
}

HWND main_window() {
    return launcher::host().main_window;
}

HWND owner_window() {
    return launcher::host().owner_window;
}

void sync_main_state() {
    main_state().window = main_window();
    main_state().owner_window = owner_window();
}

HWND window_of_id(std::string_view id) {
    sync_main_state();
    return window_of(id, main_state(), registry()).value_or(nullptr);
}

std::string id_of_window(HWND window) {
    if (!window) return {};
    if (window == main_window()) return "main";
    return registry().id_of(window);
}

ICoreWebView2Controller* controller_of(HWND window) {
    if (!window) return nullptr;
    if (window == main_window()) {
        auto* engine = launcher::host().engine;
        if (!engine) return nullptr;
        void* handle = nullptr;
        webview::native_handle(engine, webview::handle_controller, &handle);
        return static_cast<ICoreWebView2Controller*>(handle);
    }
    const std::string id = registry().id_of(window);
    const SecRecord* record = registry().find(id);
    return record ? record->extra.controller.get() : nullptr;
}

} // namespace zelkor::windows
