// A tray or context menu: the Win32 popup menu built from the runtime's
// items, its entries in the command table, and its modal loop. The loop runs
// posted work, so a block may replace or remove the menu while the user looks
// at it: the shown menu then stays, with its entries, until its loop has
// ended. A choice from a menu that was replaced is still delivered; one from a
// menu that was removed (no menu after it) is not. UI thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menus/kit/menu_handles.h"
#include "menus/kit/menu_model.h"

namespace zelkor::menus {

class PopupMenu {
  public:
    // `context_word` names the entries ("tray", "ctx"); a choice sends
    // "<event word> <item id>".
    PopupMenu(std::string_view context_word, std::string_view event_word);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // The menu built from the items replaces the current one; items that make
    // no Win32 item (role items left out, unknown roles) make no menu.
    void set(const std::vector<MenuItem>& items);
    void clear();

    HMENU get() const { return menu_.get(); }
    explicit operator bool() const { return static_cast<bool>(menu_); }

    // Shows the menu on `window` (see track_popup) and acts on the choice.
    // Nothing while this menu's loop is already running.
    void track(HWND window, std::optional<POINT> screen_point);

  private:
    // The menu leaves; `removed` when no menu follows it.
    void retire(UniqueMenu menu, bool removed);

    std::string context_word_;
    std::string event_word_;
    UniqueMenu menu_;
    HMENU shown_ = nullptr; // the menu whose loop runs now
    bool withdrawn_ = false;
    std::vector<UniqueMenu> retired_; // replaced while shown
};

} // namespace zelkor::menus
