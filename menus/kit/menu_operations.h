// What menu bars, the tray menu and context menus share: the reader thread's
// item lists, the one item command table with its Win32 items, and the
// operations other areas build their menus with (fill, track, perform). The item-list functions run
// on the pipe reader thread only; everything else on the UI thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "menus/kit/menu_block.h"
#include "menus/kit/menu_commands.h"
#include "menus/kit/menu_model.h"
#include "menus/kit/menu_text.h"

namespace zelkor::menus {

// The reader thread's builder: the menu bar, tray and context blocks share it.
MenuBlockBuilder& reader_builder();

// Reader thread: the block boundaries of the tray and context-menu blocks.
// Leaves one empty root list.
void reset_item_lists();
// Closes open submenus and hands out the root list; the lists are reset.
std::vector<MenuItem> take_item_lists();

using MenuCommandEntry = MenuCommand<HMENU, HWND>;
using MenuCommandTable = CommandTable<HMENU, HWND>;
// The process's item command table (UI thread).
MenuCommandTable& item_commands();

// Menus render no icons themselves: an area that can installs its renderer.
// The bitmap stays the renderer's; none means the item has no icon.
using MenuIconRenderer = HBITMAP (*)(std::string_view spec, bool checked);
void set_icon_renderer(MenuIconRenderer renderer);

// The renderer's bitmaps that an item of a live menu still shows: a renderer
// that frees bitmaps keeps these.
std::set<HBITMAP> bitmaps_in_live_menus();

// Appends Win32 items for the list to `menu`, entering each leaf and role
// entry in the command table under the context word ("menu", "tray", "ctx")
// and window (none for tray and context menus).
void fill_popup(HMENU menu, const std::vector<MenuItem>& items, std::string_view context_word,
                HWND window);

// Removes the entries of the context word, and of the window when one is given.
void drop_commands(std::string_view context_word, HWND window);

// Removes the entries of the menu's items and of its submenus' items.
void drop_menu_commands(HMENU menu);

// Shows the menu on `window`, brought to the front, at the point (the cursor
// without one); the chosen command id, 0 for none. Role keys then reach that
// window's focus.
UINT track_popup(HMENU menu, HWND window, std::optional<POINT> screen_point);

// A popup menu's choice: a role entry performs its role, an enabled entry
// sends "<event word> <id>"; an id without an entry does nothing.
void act_on_choice(UINT command_id, std::string_view event_word);

// Synthesises the role's shortcut with one SendInput; unknown roles do nothing.
void perform_role(std::string_view role);

// WM_COMMAND's low word: true when a menu-bar entry has the id (the message
// is then handled).
bool dispatch_command(unsigned low_word);

// One live entry of the command table takes the update.
void update_live_entry(MenuCommandEntry& entry, const ItemUpdate& update);

} // namespace zelkor::menus
