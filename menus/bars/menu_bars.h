// Menu bars of the main window and of registered windows: the app-wide menus,
// each window's own menus and bar, and the block, reset and update requests.
// The builder runs on the pipe reader thread; everything else on the UI thread.
#pragma once

#include <windows.h>

#include <map>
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
    // A menu loop of the window runs posted work: a rebuild meanwhile waits
    // for its end, so that the open menu and its entries stay for the choice.
    bool in_menu_loop = false;
    bool rebuild_waits = false;
};

// The app-wide menus and the state of every window with a bar. UI thread.
class MenuBars {
  public:
    MenuBars();
    MenuBars(const MenuBars&) = delete;
    MenuBars& operator=(const MenuBars&) = delete;
    ~MenuBars();

    // The state of the main window or a registered window; none for any other.
    WindowMenuState* state_of(HWND window);

    // Rebuilds and attaches the window's menu bar (main or registered windows).
    void rebuild(HWND window);

    void apply(MenuApply request);
    void reset(const std::string& window_id);
    // With `window_id` empty, every window's live items and the app-wide menus.
    void update(bool one_window, const std::string& window_id, const ItemUpdate& update);
    void window_destroyed(HWND window);

    // WM_ENTERMENULOOP and WM_EXITMENULOOP of the window. The end answers
    // whether a rebuild waits: the caller posts it, so that it runs after the
    // command the loop posted for the user's choice.
    void menu_loop_entered(HWND window);
    bool menu_loop_ended(HWND window);

    // The installed area's bars, while it is installed: the unit tests drive
    // the bars that the area's seams and commands reach.
    static MenuBars* installed_bars();

  private:
    std::vector<TopMenu> app_menus_;
    std::map<HWND, WindowMenuState> states_;
};

} // namespace zelkor::menus
