#include "windows/window_state.h"

namespace zelkor::windows {
namespace {

WindowsArea* g_installed = nullptr;

} // namespace

WindowsArea::WindowsArea(host::Context& context) : context(context) {
    g_installed = this;
}

WindowsArea::~WindowsArea() {
    if (g_installed == this) g_installed = nullptr;
}

WindowsArea& WindowsArea::installed() {
    return *g_installed;
}

host::Context& context() {
    return WindowsArea::installed().context;
}

Registry& registry() {
    return WindowsArea::installed().registry;
}

OpSettings& op_settings() {
    return WindowsArea::installed().op_settings;
}

void set_tray_icon_shown(bool shown) {
    WindowsArea::installed().tray_icon_shown = shown;
}

bool tray_icon_shown() {
    return WindowsArea::installed().tray_icon_shown;
}

bool no_main_window() {
    return context().facts.no_main_window;
}

Record* main_record() {
    return registry().find("main");
}

HWND main_window() {
    const Record* main = main_record();
    return main ? main->window : nullptr;
}

HWND owner_window() {
    return context().facts.owner_window;
}

HWND window_of_id(std::string_view id) {
    return window_of(id, registry()).value_or(nullptr);
}

std::string id_of_window(HWND window) {
    if (!window) return {};
    return registry().id_of(window);
}

Record* record_of(HWND window) {
    return window ? registry().find_window(window) : nullptr;
}

bool is_fullscreen(HWND window) {
    const Record* record = record_of(window);
    return record && record->main && record->main->fullscreen.active();
}

bool page_is_transparent(const Record& record) {
    return record.transparent || (record.main && context().facts.settings.transparent);
}

void set_page_transparent(std::string_view id, bool transparent) {
    if (Record* record = registry().find(id)) record->transparent = transparent;
}

void set_menu_bar_shown(std::string_view id, bool shown) {
    if (Record* record = registry().find(id)) record->menu_bar_shown = shown;
}

void set_frameless(std::string_view id, bool frameless) {
    if (Record* record = registry().find(id)) record->frameless = frameless;
}

void set_square_corners(std::string_view id, bool square) {
    if (Record* record = registry().find(id); record && record->main)
        record->main->square_corners = square;
}

ICoreWebView2Controller* controller_of(HWND window) {
    const Record* record = record_of(window);
    return record ? record->extra.controller.get() : nullptr;
}

zelkor::com_ptr<ICoreWebView2> webview_of_id(std::string_view id) {
    const Record* record = registry().find(id);
    return record ? record->extra.webview : zelkor::com_ptr<ICoreWebView2>();
}

} // namespace zelkor::windows
