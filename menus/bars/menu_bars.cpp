#include "menus/bars/menu_bars.h"

#include <map>
#include <optional>
#include <utility>

#include "common/utf8.h"
#include "windows/window_state.h"

namespace zelkor::menus {
namespace {

bool is_menu_window(HWND window) {
    return windows::record_of(window) != nullptr;
}

// Shown flag, a caption and an opaque page: only then is the bar attached.
bool bar_may_attach(HWND window) {
    bool shown = false;
    bool transparent = false;
    if (const windows::Record* record = windows::record_of(window)) {
        shown = record->menu_bar_shown;
        transparent = windows::page_is_transparent(*record);
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    return shown && (style & WS_CAPTION) != 0 && !transparent;
}

LONG client_height(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.bottom - client.top;
}

// Attaching or removing a bar keeps the client area's size.
void attach_bar(HWND window, HMENU bar) {
    const LONG before = client_height(window);
    SetMenu(window, bar);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    DrawMenuBar(window);
    const LONG delta = before - client_height(window);
    if (delta == 0 || IsZoomed(window) || IsIconic(window) || windows::is_fullscreen(window))
        return;
    RECT outer{};
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + delta,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

UniqueMenu build_bar(const std::vector<TopMenu>& source, HWND window) {
    if (source.empty()) return {};
    UniqueMenu bar(CreateMenu());
    if (!bar) return {};
    for (const BarMenu& shown : bar_menus(source)) {
        UniqueMenu popup(CreatePopupMenu());
        if (!popup) continue;
        fill_popup(popup.get(), shown.menu->items, "menu", window);
        if (AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup.get()),
                        to_utf16(shown.title).c_str()))
            popup.release(); // the bar owns it now
    }
    if (GetMenuItemCount(bar.get()) == 0) return {};
    return bar;
}

std::vector<HWND> registered_windows() {
    std::vector<HWND> windows;
    for (const auto& [id, record] : windows::registry())
        windows.push_back(record.window);
    return windows;
}

MenuBars*& installed() {
    static MenuBars* bars = nullptr;
    return bars;
}

} // namespace

MenuBars::MenuBars() {
    installed() = this;
}

MenuBars::~MenuBars() {
    if (installed() == this) installed() = nullptr;
}

MenuBars* MenuBars::installed_bars() {
    return installed();
}

WindowMenuState* MenuBars::state_of(HWND window) {
    if (!is_menu_window(window)) return nullptr;
    return &states_[window];
}

void MenuBars::rebuild(HWND window) {
    WindowMenuState* state = state_of(window);
    if (!state) return;
    if (state->in_menu_loop) {
        state->rebuild_waits = true;
        return;
    }
    drop_commands("menu", window);
    UniqueMenu bar = build_bar(state->has_own_menus ? state->own_menus : app_menus_, window);
    UniqueMenu old = std::move(state->menu_bar);
    state->menu_bar = std::move(bar);
    const HMENU attach = bar_may_attach(window) ? state->menu_bar.get() : nullptr;
    if (attach != GetMenu(window)) attach_bar(window, attach);
    // `old` is destroyed here, after the new bar took its place.
}

void MenuBars::apply(MenuApply request) {
    if (!request.window_id.empty()) {
        const HWND window = windows::window_of_id(request.window_id);
        WindowMenuState* state = state_of(window);
        if (!state) return;
        state->own_menus = std::move(request.menus);
        state->has_own_menus = true;
        rebuild(window);
        return;
    }
    app_menus_ = std::move(request.menus);
    // The main window first: the registry walks it first.
    for (HWND window : registered_windows())
        if (const WindowMenuState* state = state_of(window); state && !state->has_own_menus)
            rebuild(window);
}

void MenuBars::reset(const std::string& window_id) {
    const HWND window = windows::window_of_id(window_id);
    WindowMenuState* state = state_of(window);
    if (!state) return;
    state->own_menus.clear();
    state->has_own_menus = false;
    rebuild(window);
}

void MenuBars::update(bool one_window, const std::string& window_id, const ItemUpdate& update) {
    std::optional<HWND> target;
    if (one_window) {
        const HWND window = windows::window_of_id(window_id);
        WindowMenuState* state = state_of(window);
        if (!state) return;
        update_items(state->own_menus, update);
        target = window;
    } else {
        update_items(app_menus_, update);
        for (auto& [window, state] : states_)
            if (state.has_own_menus) update_items(state.own_menus, update);
    }
    for (MenuCommandEntry* entry : item_commands().entries_of(update.id, target))
        update_live_entry(*entry, update);
}

void MenuBars::menu_loop_entered(HWND window) {
    if (WindowMenuState* state = state_of(window)) state->in_menu_loop = true;
}

bool MenuBars::menu_loop_ended(HWND window) {
    WindowMenuState* state = state_of(window);
    if (!state) return false;
    state->in_menu_loop = false;
    return std::exchange(state->rebuild_waits, false);
}

void MenuBars::window_destroyed(HWND window) {
    if (!window) return;
    drop_commands("menu", window);
    auto it = states_.find(window);
    if (it == states_.end()) return;
    // An attached bar goes with its window.
    if (it->second.menu_bar.get() == GetMenu(window)) it->second.menu_bar.release();
    states_.erase(it);
}

} // namespace zelkor::menus
