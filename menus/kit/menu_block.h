// The reader thread's side of the menu, tray and context-menu blocks: the item
// lists being filled by ITEM, SEP, ROLEITEM, SUB and SUBEND whichever block is
// open, and the menu block's top menus and target. The dispatcher keeps the
// block flags (wire/menu_blocks.h) and decides which lines reach here. Plain
// code; only the pipe reader thread touches a builder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "menus/kit/menu_model.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"

namespace zelkor::menus {

// How deep submenus nest: every walk of a menu tree (the copy to the UI
// thread, building the Win32 menus, updates, destruction) recurses once per
// level, on threads with stacks of their own.
inline constexpr std::size_t kMaxSubmenuDepth = 64;

// The item list stack and the open submenu stack.
class ItemLists {
  public:
    void append(MenuItem item);
    // SUB: a submenu past kMaxSubmenuDepth is ignored like a stray line, and
    // so is its SUBEND; its items join the deepest open submenu.
    void open_submenu(MenuItem item);
    // SUBEND: ignored without an open submenu.
    void close_submenu();
    void close_all();
    // Closes open submenus and hands out the root list; one empty list remains.
    std::vector<MenuItem> take();
    void reset();

  private:
    std::vector<std::vector<MenuItem>> lists_{1};
    std::vector<MenuItem> open_;
    // SUB lines past the bound whose SUBEND has not come yet.
    std::size_t ignored_ = 0;
};

// What MENUEND hands to the UI thread: a copy of the target and the menus.
struct MenuApply {
    std::string window_id; // "" for the app-wide menus
    std::vector<TopMenu> menus;
};

class MenuBlockBuilder {
  public:
    ItemLists& items() { return items_; }

    // One matched builder line (MENUBEGIN, MENU/MENUROLE, the item lines,
    // MENUEND); other commands are ignored. MENUEND returns the request to
    // apply.
    std::optional<MenuApply> on_command(const wire::CommandArgs& args);

  private:
    void finish_top();

    std::string target_;
    bool open_ = false;
    std::vector<TopMenu> tops_;
    ItemLists items_;
};

// Feeds lines through the command table with block flags of its own, as the
// dispatcher does, collecting every apply request: for tests and fuzzing.
class BlockLineReader {
  public:
    std::vector<MenuApply> feed(std::string_view line);
    MenuBlockBuilder& builder() { return builder_; }

  private:
    MenuBlockBuilder builder_;
    wire::MenuBuilder flags_;
};

} // namespace zelkor::menus
