// Menu bars of the main window and of registered windows: the app-wide menus,
// each window's own menus and bar, and the block, reset and update requests.
// The builder runs on the pipe reader thread; everything else on the UI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "menus/kit/menu_block.h"
#include "menus/kit/menu_handles.h"
#include "menus/kit/menu_model.h"
#include "menus/kit/menu_operations.h"
#include "menus/kit/menu_text.h"

namespace zelkor::menus {

struct WindowMenuState {
    std::vector<TopMenu> own_menus;
    bool has_own_menus = false;
    // The bar last built; while attached, the window destroys it with itself.
    UniqueMenu menu_bar;
};

// The state of the main window or a registered window; none for any other.
WindowMenuState* menu_state_of(HWND window);

// Rebuilds and attaches the window's menu bar (main or registered windows).
void rebuild_menu_bar(HWND window);

void apply_menus(MenuApply request);
void reset_menus(const std::string& window_id);
// With `window_id` empty, every window's live items and the app-wide menus.
void update_menus(bool one_window, const std::string& window_id, const ItemUpdate& update);
void menus_window_destroyed(HWND window);

} // namespace zelkor::menus
