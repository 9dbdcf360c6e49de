// The command table and the Win32 side of filling, showing and dispatching
// menus. UI thread, except the item-list functions (reader thread).
#include "menus/kit/menu_operations.h"

#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/utf8.h"
#include "menus/kit/key_names.h"
#include "menus/kit/menu_handles.h"
#include "menus/kit/menu_text.h"
#include "wire/events.h"
#include "wire/pipe_transport.h"

namespace zelkor::menus {
namespace {

// WM_COMMAND and the item calls by command take a UINT; the table never
// hands out an id above 65535.
static_assert(kLastCommandId <= 0xFFFF);
// The item-information record as the menu calls expect it on 64-bit Windows.
static_assert(sizeof(MENUITEMINFOW) == 80);

// The one renderer every menu area's items are drawn with, whichever area
// fills the menu; the icons area installs it (UI thread).
MenuIconRenderer& icon_renderer() {
    static MenuIconRenderer renderer = nullptr;
    return renderer;
}

HBITMAP render_icon(std::string_view spec, bool checked) {
    const MenuIconRenderer renderer = icon_renderer();
    if (!renderer || spec.empty()) return nullptr;
    return renderer(spec, checked);
}

// An item the kit gave a bitmap. Menus are destroyed by their owners, and an
// item's bitmap changes with its check state, so whether it still shows the
// bitmap is asked of the menu itself.
struct Placement {
    HMENU menu = nullptr;
    UINT item = 0;
    bool by_position = false;
    HBITMAP bitmap = nullptr;
};

struct Placements {
    std::vector<Placement> list;
    std::size_t after_sweep = 0;
};

Placements& placements() {
    // Never destroyed, like the command table: menus outlive static destruction.
    static auto* placements = new Placements;
    return *placements;
}

bool still_shown(const Placement& placement) {
    if (!IsMenu(placement.menu)) return false;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    return GetMenuItemInfoW(placement.menu, placement.item, placement.by_position ? TRUE : FALSE,
                            &info) &&
           info.hbmpItem == placement.bitmap;
}

void sweep_placements() {
    Placements& all = placements();
    std::erase_if(all.list, [](const Placement& placement) { return !still_shown(placement); });
    all.after_sweep = all.list.size();
}

void set_bitmap(HMENU menu, UINT item, bool by_position, HBITMAP bitmap) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = bitmap;
    if (!SetMenuItemInfoW(menu, item, by_position ? TRUE : FALSE, &info) || !bitmap) return;
    // Menus rebuilt again and again leave placements behind: sweep them once
    // the list has doubled.
    Placements& all = placements();
    if (all.list.size() >= 2 * all.after_sweep + 64) sweep_placements();
    all.list.push_back({menu, item, by_position, bitmap});
}

void add_role_entries(HMENU menu, std::string_view role_name, std::string_view context_word,
                      HWND window) {
    for (const Role* role : role_entries(role_name)) {
        if (!role) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        MenuCommandEntry entry;
        entry.menu = menu;
        entry.label = std::string(role->label);
        entry.context_word = std::string(context_word);
        entry.window = window;
        entry.role = std::string(role->name);
        const MenuCommandEntry* added = item_commands().add(std::move(entry));
        if (!added) return;
        const std::string text = std::string(role->label) + "\t" + std::string(role->shortcut);
        AppendMenuW(menu, MF_STRING, added->command_id, to_utf16(text).c_str());
    }
}

void add_leaf(HMENU menu, const MenuItem& item, std::string_view context_word, HWND window) {
    const MenuAccelerator accelerator = read_menu_accelerator(item.accelerator);
    MenuCommandEntry entry;
    entry.menu = menu;
    entry.item_id = item.id;
    entry.label = item.label.empty() ? item.id : item.label;
    entry.context_word = std::string(context_word);
    entry.checked = item.checked;
    entry.enabled = !item.disabled;
    entry.key = accelerator.key;
    entry.alt = accelerator.alt;
    entry.shift = accelerator.shift;
    entry.window = window;
    entry.icon = item.icon;
    const MenuCommandEntry* added = item_commands().add(std::move(entry));
    if (!added) return;
    const UINT flags = (item.checked ? MF_CHECKED : 0) | (item.disabled ? MF_GRAYED : 0);
    AppendMenuW(menu, flags, added->command_id, to_utf16(item_text(item)).c_str());
    if (HBITMAP bitmap = render_icon(item.icon, item.checked))
        set_bitmap(menu, added->command_id, false, bitmap);
}

void add_submenu(HMENU menu, const MenuItem& item, std::string_view context_word, HWND window) {
    UniqueMenu popup(CreatePopupMenu());
    if (!popup) return;
    fill_popup(popup.get(), item.children, context_word, window);
    const std::string& label = item.label.empty() ? item.id : item.label;
    if (!AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup.get()),
                     to_utf16(label).c_str()))
        return;
    popup.release(); // the parent menu owns it now
    if (HBITMAP bitmap = render_icon(item.icon, false))
        set_bitmap(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), true, bitmap);
}

// A role entry performs its role; an enabled entry sends its event.
void act_on(const MenuCommandEntry& entry, std::string_view event_word) {
    if (!entry.role.empty()) {
        perform_role(entry.role);
    } else if (entry.enabled) {
        wire::send_line(std::string(event_word) + " " + entry.item_id);
    }
}

} // namespace

MenuBlockBuilder& reader_builder() {
    // One for the process: the menu bar, tray and context blocks fill the same
    // item lists on the reader thread, whichever area reads the block's lines.
    static MenuBlockBuilder builder;
    return builder;
}

void reset_item_lists() {
    reader_builder().items().reset();
}

std::vector<MenuItem> take_item_lists() {
    return reader_builder().items().take();
}

MenuCommandTable& item_commands() {
    // One for the process: bars, tray and context menus share one id space
    // (WM_COMMAND and accelerators look ids up across them) and GET menuitem
    // reads it. Never destroyed: entries name menus that may outlive static
    // destruction.
    static auto* table = new MenuCommandTable;
    return *table;
}

void set_icon_renderer(MenuIconRenderer renderer) {
    icon_renderer() = renderer;
}

std::set<HBITMAP> bitmaps_in_live_menus() {
    sweep_placements();
    std::set<HBITMAP> shown;
    for (const Placement& placement : placements().list)
        shown.insert(placement.bitmap);
    return shown;
}

void fill_popup(HMENU menu, const std::vector<MenuItem>& items, std::string_view context_word,
                HWND window) {
    for (const MenuItem& item : items) {
        if (!item.role.empty()) {
            if (context_word != "tray") add_role_entries(menu, item.role, context_word, window);
        } else if (item.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else if (item.children.empty()) {
            add_leaf(menu, item, context_word, window);
        } else {
            add_submenu(menu, item, context_word, window);
        }
    }
}

void drop_commands(std::string_view context_word, HWND window) {
    item_commands().drop(context_word, window ? std::optional<HWND>(window) : std::nullopt);
}

void drop_menu_commands(HMENU menu) {
    if (!menu) return;
    std::vector<HMENU> tree{menu};
    for (std::size_t next = 0; next < tree.size(); ++next)
        for (int i = 0, n = GetMenuItemCount(tree[next]); i < n; ++i)
            if (const HMENU sub = GetSubMenu(tree[next], i)) tree.push_back(sub);
    item_commands().drop_in_menus(tree);
}

UINT track_popup(HMENU menu, HWND window, std::optional<POINT> screen_point) {
    if (!menu || !window) return 0;
    POINT at{};
    if (screen_point)
        at = *screen_point;
    else
        GetCursorPos(&at);
    // In front, so that the menu closes on a click elsewhere.
    SetForegroundWindow(window);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
    PostMessageW(window, WM_NULL, 0, 0);
    return chosen;
}

void act_on_choice(UINT command_id, std::string_view event_word) {
    if (command_id == 0) return;
    if (const MenuCommandEntry* entry = item_commands().find(command_id))
        act_on(*entry, event_word);
}

void perform_role(std::string_view role_name) {
    const Role* role = find_role(role_name);
    if (!role) return;
    const auto keys = combination_to_keys(role->shortcut);
    if (!keys) return;
    if (!type_keys(*keys)) log_win32_failure(GetLastError(), "SendInput");
}

void update_live_entry(MenuCommandEntry& entry, const ItemUpdate& update) {
    const UINT id = entry.command_id;
    if (!update.label.empty()) {
        entry.label = update.label;
        std::wstring text = to_utf16(update.label);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = text.data();
        SetMenuItemInfoW(entry.menu, id, FALSE, &info);
    }
    if (!update.checked.empty()) {
        entry.checked = update.checked == "1";
        CheckMenuItem(entry.menu, id, MF_BYCOMMAND | (entry.checked ? MF_CHECKED : MF_UNCHECKED));
        if (HBITMAP bitmap = render_icon(entry.icon, entry.checked))
            set_bitmap(entry.menu, id, false, bitmap);
    }
    if (!update.enabled.empty()) {
        entry.enabled = update.enabled == "1";
        EnableMenuItem(entry.menu, id, MF_BYCOMMAND | (entry.enabled ? MF_ENABLED : MF_GRAYED));
    }
    if (entry.context_word == "menu" && entry.window) DrawMenuBar(entry.window);
}

bool dispatch_command(unsigned low_word) {
    const MenuCommandEntry* entry = item_commands().find(low_word);
    if (!entry || entry->context_word != "menu") return false;
    act_on(*entry, wire::event_name(wire::events::kMenu));
    return true;
}

} // namespace zelkor::menus
