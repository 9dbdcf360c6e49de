#include "windows/window_state.h"

namespace zelkor::windows {
namespace {

host::Context* g_context = nullptr;

} // namespace

host::Context& context() {
    return *g_context;
}

void set_context(host::Context& context) {
    g_context = &context;
}

SecRegistry& registry() {
    static SecRegistry windows;
    return windows;
}

MainState& main_state() {
    return context().main;
}

OpSettings& op_settings() {
    static OpSettings settings;
    return settings;
}

namespace {

bool g_tray_icon_shown = false;

} // namespace

void set_tray_icon_shown(bool shown) {
    g_tray_icon_shown = shown;
}

bool tray_icon_shown() {
    return g_tray_icon_shown;
}

bool no_main_window() {
    return context().facts.no_main_window;
}

HWND main_window() {
    return main_state().window;
}

HWND owner_window() {
    return main_state().owner_window;
}

HWND window_of_id(std::string_view id) {
    return window_of(id, main_state(), registry()).value_or(nullptr);
}

std::string id_of_window(HWND window) {
    if (!window) return {};
    if (window == main_window()) return "main";
    return registry().id_of(window);
}

ICoreWebView2Controller* controller_of(HWND window) {
    if (!window) return nullptr;
    if (window == main_window()) return main_state().extra.controller.get();
    const SecRecord* record = registry().find(registry().id_of(window));
    return record ? record->extra.controller.get() : nullptr;
}

zelkor::com_ptr<ICoreWebView2> webview_of_id(std::string_view id) {
    if (is_main_id(id)) return main_state().extra.webview;
    const SecRecord* record = registry().find(id);
    return record ? record->extra.webview : zelkor::com_ptr<ICoreWebView2>();
}

} // namespace zelkor::windows
