/*
 * Swaps menus without disturbing one that is on screen. A replaced or cleared menu goes through
 * retire, which either drops its commands and destroys it or parks it until track's modal loop
 * returns. Commands are dropped while the menu handle still exists.
 */
#include "menus/kit/popup_menu.h"

#include <utility>

#include "common/diagnostics.h"
#include "menus/kit/menu_operations.h"

namespace zelkor::menus {

PopupMenu::PopupMenu(std::string_view context_word, std::string_view event_word)
    : context_word_(context_word), event_word_(event_word) {}

PopupMenu::~PopupMenu() {
    retire(std::move(menu_), true);
}

void PopupMenu::set(const std::vector<MenuItem>& items) {
    UniqueMenu built;
    if (!items.empty()) {
        built.reset(CreatePopupMenu());
        if (!built) log_win32_failure(GetLastError(), "CreatePopupMenu");
    }
    if (built) {
        fill_popup(built.get(), items, context_word_, nullptr);
        if (GetMenuItemCount(built.get()) <= 0) {
            drop_menu_commands(built.get());
            built.reset();
        }
    }
    UniqueMenu old = std::exchange(menu_, std::move(built));
    retire(std::move(old), !menu_);
}

void PopupMenu::clear() {
    retire(std::move(menu_), true);
}

void PopupMenu::retire(UniqueMenu menu, bool removed) {
    // Tests for a running loop, not for this menu: if A is shown, B replaces it and B is then
    // cleared, A's choice is discarded too.
    if (shown_ && removed) withdrawn_ = true;
    if (!menu) return;
    if (menu.get() == shown_) {
        retired_.push_back(std::move(menu));
        return;
    }
    drop_menu_commands(menu.get());
}

void PopupMenu::track(HWND window, std::optional<POINT> screen_point) {
    if (!menu_ || shown_) return;
    shown_ = menu_.get();
    withdrawn_ = false;
    const UINT chosen = track_popup(shown_, window, screen_point);
    shown_ = nullptr;
    // Runs before parked menus lose their entries, so a pick from a replaced menu still finds its
    // command.
    if (!withdrawn_) act_on_choice(chosen, event_word_);
    for (UniqueMenu& old : retired_)
        drop_menu_commands(old.get());
    retired_.clear();
}

} // namespace zelkor::menus
