// Menu bars on real windows in this process: blocks read by the real builder
// and applied to registered windows, read back with GetMenuStringW and
// GetMenuState (Wine answers menu queries only inside the owning process).
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "menus/kit/key_names.h"
#include "menus/bars/menu_bars.h"
#include "menus/kit/menu_operations.h"
#include "tests/support/installed_areas.h"
#include "tests/support/test_window.h"
#include "windows/window_procs.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"

namespace {

using namespace zelkor;
using menus::item_commands;
using windows::Record;
using windows::registry;

// The context is used in two ways: bars() calls this for its effect alone, and the attachment test
// reaches the menu_bar_changed seam through it.
host::Context& test_context() {
    return test_support::installed_areas();
}

// The bars the installed area's seams and commands reach.
menus::MenuBars& bars() {
    // The returned context is dropped on purpose. The call has to come before installed_bars(),
    // which has bars to hand out only once the areas are installed.
    test_context();
    menus::MenuBars* installed = menus::MenuBars::installed_bars();
    EXPECT_NE(installed, nullptr);
    return *installed;
}

// Feeds block lines one by one to a reader of its own and applies each request as soon as feed()
// returns it. The reader lives for one call, so a block left open cannot leak its state into the
// next. Requests are moved into apply(), which takes them over.
void apply_block(std::initializer_list<const char*> lines) {
    menus::BlockLineReader reader;
    // A line may complete no request at all, as ITEM lines do inside an open block, so the inner
    // loop often runs zero times.
    for (const char* line : lines)
        for (menus::MenuApply& request : reader.feed(line))
            bars().apply(std::move(request));
}

// Cuts `line` as the reader does and runs its UI handler here.
void run_line(const std::string& line) {
    // The matched id picks the handler, and the same parsed arguments are then passed to it. A
    // failed ASSERT here leaves only run_line, not the test that called it, so the test goes on
    // and its own checks fail too.
    auto args = wire::match_command(line, wire::MenuBuilder{});
    ASSERT_TRUE(args) << line;
    const auto& handler = wire::ui_handler_of(args->id);
    ASSERT_TRUE(handler) << line;
    handler(*args);
}

// Reads an item by position and narrows it for comparison with plain literals: ASCII is kept,
// including the tab between label and accelerator, and other characters become '?'. An empty text,
// a separator or a failed query gives an empty string.
std::string text_at(HMENU menu, int position) {
    wchar_t buffer[256] = {};
    const int n = GetMenuStringW(menu, position, buffer, 256, MF_BYPOSITION);
    std::string out;
    for (int i = 0; i < n; ++i)
        out += buffer[i] < 128 ? static_cast<char>(buffer[i]) : '?';
    return out;
}

// The texts of a menu, "-" for separators and "<text>>" for submenus.
std::vector<std::string> texts(HMENU menu) {
    std::vector<std::string> out;
    // GetMenuItemCount returns -1 for a null or invalid handle, so the loop does not run and a
    // window without a bar yields an empty list.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // A submenu's state holds its item count in the high byte.
        if (GetSubMenu(menu, i))
            out.push_back(text_at(menu, i) + ">");
        else if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR)
            out.push_back("-");
        else
            out.push_back(text_at(menu, i));
    }
    return out;
}

// A real window whose record id is the name that block lines address, as in MENUBEGIN@menus8. The
// accessors ask Windows afresh on each call and keep no handle, because applying a block or
// rebuilding can replace or remove the bar between two checks.
struct MenuWindow : test_support::TestWindow {
    explicit MenuWindow(std::string record_id, DWORD style = WS_OVERLAPPEDWINDOW)
        : TestWindow({.class_name = L"ZelkorMenusTest",
                      .procedure = &windows::secondary_window_proc,
                      .caption = L"menus",
                      .style = style},
                     std::move(record_id), test_support::Seams::announced) {}
    // Null while no bar is attached, even if one has been built for the window; the attachment
    // tests rely on that difference.
    HMENU bar() const { return GetMenu(window); }
    HMENU top(int position) const { return GetSubMenu(bar(), position); }
    std::vector<std::string> tops() const { return texts(bar()); }
    LONG outer_height() const { return rect().bottom - rect().top; }
};

// The app-wide menus are process-wide: each test leaves them empty.
struct MenusTest : ::testing::Test {
    // Runs after the test body has ended and its local windows are gone, so it clears the stored
    // app-wide model that the next test's windows would otherwise pick up.
    void TearDown() override { apply_block({"MENUBEGIN", "MENUEND"}); }
};

TEST_F(MenusTest, ItemLinesBecomeWin32Items) {
    MenuWindow w("menus1");
    // An item before the first MENU belongs to no menu and is dropped. An item without a label
    // shows its id. An upper-case key letter stands for Shift, so Cmd+N becomes Ctrl+Shift+N while
    // Cmd+n becomes Ctrl+N. Alt+Shift+p gains a Ctrl it did not name, and "Cmd+" names no key and
    // so adds no suffix.
    apply_block({"MENUBEGIN", "ITEM lost", "MENU File", "ITEM new\tNew\tCmd+N\t\t",
                 "ITEM new2\tNew\tCmd+n", "ITEM save", "ITEM ", "ITEM a\tA\t\tcd", "ITEM b\tB\t\tx",
                 "ITEM p\tP\tAlt+Shift+p", "ITEM e\tE\tCmd+", "SEP", "SUB more\tMore", "ITEM in",
                 "MENUEND"});
    ASSERT_NE(w.bar(), nullptr);
    EXPECT_EQ(w.tops(), std::vector<std::string>{"File>"});
    const HMENU file = w.top(0);
    EXPECT_EQ(texts(file),
              (std::vector<std::string>{"New\tCtrl+Shift+N", "New\tCtrl+N", "save", "", "A", "B",
                                        "P\tCtrl+Alt+Shift+P", "E", "-", "More>"}));
    EXPECT_EQ(texts(GetSubMenu(file, 9)), std::vector<std::string>{"in"}) << "unclosed SUB kept";

    struct Flags {
        int position;
        UINT checked, grayed;
    };
    // Position 4 has the flags field "cd", checked and disabled. Position 5 has "x", which sets
    // neither, and position 0 has an empty field. The expected values are the masks themselves, so
    // they compare directly with the masked state.
    for (const Flags f : {Flags{4, MF_CHECKED, MF_GRAYED}, Flags{5, 0, 0}, Flags{0, 0, 0}}) {
        const UINT state = GetMenuState(file, f.position, MF_BYPOSITION);
        EXPECT_EQ(state & MF_CHECKED, f.checked) << f.position;
        EXPECT_EQ(state & MF_GRAYED, f.grayed) << f.position;
    }
    // Ids from the one counter, ascending in item order; the empty item has an
    // entry but no place in the item index.
    UINT previous = 999;
    // Only the eight plain items are visited: position 8 is the separator and 9 the submenu, for
    // which GetMenuItemID returns (UINT)-1. Starting from 999 demands a first id of at least 1000,
    // and the strict rise shows that the two items labelled New have different ids.
    for (int i = 0; i < 8; ++i) {
        const UINT id = GetMenuItemID(file, i);
        EXPECT_GT(id, previous) << i;
        previous = id;
    }
    const auto* empty = item_commands().find(GetMenuItemID(file, 3));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->item_id, "");
    EXPECT_TRUE(item_commands().entries_of("", std::nullopt).empty());
    // One entry, although "new2" carries the same label: the index goes by the exact item id,
    // neither by label nor by prefix.
    ASSERT_EQ(item_commands().entries_of("new", w.window).size(), 1u);
    EXPECT_EQ(item_commands().entries_of("new", w.window).front()->command_id,
              GetMenuItemID(file, 0));
}

TEST_F(MenusTest, RoleMenusAndRoleItems) {
    MenuWindow w("menus2");
    // The window role makes no menu, and the item under it goes nowhere instead of landing in
    // another menu. The two MENUROLE edit lines end up as one Edit menu with a single Cut in its
    // usual place. The unknown role "bogus" leaves no item behind.
    apply_block({"MENUBEGIN", "MENUROLE window", "ROLEITEM copy", "MENUROLE edit",
                 "ROLEITEM standard", "MENUROLE edit", "ROLEITEM cut", "MENU Tools",
                 "ROLEITEM paste", "ROLEITEM bogus", "MENUEND"});
    EXPECT_EQ(w.tops(), (std::vector<std::string>{"Edit>", "Tools>"}));
    EXPECT_EQ(texts(w.top(0)),
              (std::vector<std::string>{"Undo\tCtrl+Z", "Redo\tCtrl+Y", "-", "Cut\tCtrl+X",
                                        "Copy\tCtrl+C", "Paste\tCtrl+V", "Select All\tCtrl+A"}));
    EXPECT_EQ(texts(w.top(1)), std::vector<std::string>{"Paste\tCtrl+V"});
    const auto* undo = item_commands().find(GetMenuItemID(w.top(0), 0));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->role, "undo");
    EXPECT_TRUE(undo->enabled);
    EXPECT_TRUE(item_commands().entries_of("", w.window).empty()) << "roles are not indexed";

    // An Edit menu without items counts as no menu, just as the window role does, so the bar
    // attached by the first block has to come off again.
    apply_block({"MENUBEGIN", "MENUROLE window", "ROLEITEM copy", "MENUROLE edit", "MENUEND"});
    EXPECT_EQ(w.bar(), nullptr) << "no top menu to show: no bar";
}

TEST_F(MenusTest, MenuUpdChangesModelsAndLiveItems) {
    MenuWindow one("menus3"), two("menus4");
    apply_block({"MENUBEGIN", "MENU File", "ITEM save\tSave\tCmd+s", "ITEM other", "MENUEND"});
    // Returns the File menu, not the item: "save" is position 0 in it. Both lambdas look the menu
    // up on each call, so they still work after the rebuild below.
    auto save_of = [](const MenuWindow& w) { return w.top(0); };
    auto state = [&](const MenuWindow& w) { return GetMenuState(save_of(w), 0, MF_BYPOSITION); };

    run_line("MENUUPD save");
    EXPECT_EQ(text_at(save_of(one), 0), "Save\tCtrl+S") << "the id alone changes nothing";
    EXPECT_EQ(state(one) & (MF_CHECKED | MF_GRAYED), 0u);

    // The fields after the id are label, checked and enabled. An empty or absent field leaves that
    // property alone, so the empty label here keeps "Save" and its suffix. Without @id the update
    // reaches both windows.
    run_line("MENUUPD save\t\t1");
    EXPECT_TRUE(state(one) & MF_CHECKED);
    EXPECT_TRUE(state(two) & MF_CHECKED);
    EXPECT_EQ(text_at(save_of(one), 0), "Save\tCtrl+S");

    run_line("MENUUPD save\tSave As");
    EXPECT_EQ(text_at(save_of(one), 0), "Save As") << "a new label drops the suffix";
    EXPECT_EQ(text_at(save_of(two), 0), "Save As");

    // With @menus3 only that window changes. Its item was checked by the earlier update; the first
    // 0 clears the check and the second disables it, which leaves MF_GRAYED alone.
    run_line("MENUUPD@menus3 save\t\t0\t0");
    EXPECT_EQ(state(one) & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_GRAYED));
    EXPECT_TRUE(state(two) & MF_CHECKED) << "the other window is left alone";
    EXPECT_FALSE(state(two) & MF_GRAYED);

    // Not this command at all.
    const auto no_space = wire::match_command("MENUUPD@menus3", wire::MenuBuilder{});
    // Passes both when nothing matches and when some other command does; only a match as MENUUPD
    // would be wrong.
    EXPECT_FALSE(no_space && no_space->id == wire::CommandId::menuupd);
    const auto other = wire::match_command("MENUUPDX save\t\t0", wire::MenuBuilder{});
    EXPECT_FALSE(other && other->id == wire::CommandId::menuupd);

    // The stored app-wide model kept the check and the label: a rebuild shows
    // them, with the accelerator the model still has.
    bars().rebuild(two.window);
    EXPECT_EQ(text_at(save_of(two), 0), "Save As\tCtrl+S");
    // The update for menus3 cleared the check in that window's live menu only. Had it been written
    // to the app-wide model, this rebuild would lose the check.
    EXPECT_TRUE(state(two) & MF_CHECKED);
    EXPECT_EQ(text_at(save_of(two), 1), "other");
}

TEST_F(MenusTest, AWindowsOwnBlockSurvivesAppWideBlocksUntilReset) {
    MenuWindow main_window("menus-main-stand-in"), other("menus5");
    // This window plays the main window here: its record becomes the main one.
    registry().extract(main_window.id);
    // Takes out a "main" record that may already exist and keeps its node, empty if there was
    // none, so that it can be put back at the end. The window's own record was removed just
    // before, so its handle is not registered under two ids at once.
    auto saved = registry().extract("main");
    Record main;
    main.window = main_window.window;
    main.main.emplace();
    registry().insert("main", std::move(main));

    apply_block({"MENUBEGIN@main", "MENU Mine", "MENUEND"});
    apply_block({"MENUBEGIN", "MENU Shared", "MENUEND"});
    EXPECT_EQ(main_window.tops(), std::vector<std::string>{"Mine>"});
    EXPECT_EQ(other.tops(), std::vector<std::string>{"Shared>"});
    // A second app-wide block shows that the main window's own menus keep precedence for good and
    // not just for the next block.
    apply_block({"MENUBEGIN", "MENU Shared2", "MENUEND"});
    EXPECT_EQ(main_window.tops(), std::vector<std::string>{"Mine>"});
    EXPECT_EQ(other.tops(), std::vector<std::string>{"Shared2>"});
    run_line("MENURESET@main");
    // The reset shows the latest app-wide block, Shared2, although the main window has never
    // displayed an app-wide block before.
    EXPECT_EQ(main_window.tops(), std::vector<std::string>{"Shared2>"});
    run_line("MENURESET@nobody"); // unknown ids do nothing
    // A block for an unknown id is dropped as a whole; it does not fall back to being app-wide, or
    // the other window would show X.
    apply_block({"MENUBEGIN@nobody", "MENU X", "MENUEND"});
    EXPECT_EQ(other.tops(), std::vector<std::string>{"Shared2>"});

    // The bars forget the window while it is still registered as main. Then the former main record
    // returns, if there was one, and the window gets a record under its own id again. The checks
    // above are EXPECTs, so this clean-up is reached even when one of them fails.
    bars().window_destroyed(main_window.window);
    registry().extract("main");
    if (saved) registry().insert("main", std::move(saved.mapped()));
    Record record;
    record.window = main_window.window;
    registry().insert(main_window.id, std::move(record));
}

TEST_F(MenusTest, AttachingOrRemovingTheBarKeepsTheClientSize) {
    MenuWindow w("menus6");
    // Both sizes are measured before the block is applied, while the window has no bar, to serve
    // as the baseline for attaching and removing.
    const SIZE client = w.client();
    const LONG outer = w.outer_height();
    apply_block({"MENUBEGIN", "MENU File", "ITEM a", "MENUEND"});
    ASSERT_NE(w.bar(), nullptr);
    // Windows takes a new menu bar's height out of the client area, so the client size can stay
    // the same only if the window itself is made taller.
    EXPECT_EQ(w.client().cy, client.cy);
    EXPECT_EQ(w.client().cx, client.cx);
    const LONG with_bar = w.outer_height();
    EXPECT_GT(with_bar, outer) << "the frame grew by the bar";

    apply_block({"MENUBEGIN", "ITEM a", "MENUEND"}); // no top menu
    EXPECT_EQ(w.bar(), nullptr);
    EXPECT_EQ(w.client().cy, client.cy);
    EXPECT_EQ(w.outer_height(), outer) << "the window shrank by the bar's height";
}

TEST_F(MenusTest, TheBarIsAttachedOnlyWhenShownCaptionedAndOpaque) {
    struct Case {
        const char* what;
        DWORD style;
        bool shown;
        bool transparent;
        bool attached;
    };
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. The last case has only the border bit and
    // still gets a bar, so one of the two bits is enough; WS_POPUP | WS_THICKFRAME has neither.
    const Case cases[] = {
        {"shown, captioned, opaque", WS_OVERLAPPEDWINDOW, true, false, true},
        {"flag off", WS_OVERLAPPEDWINDOW, false, false, false},
        {"transparent", WS_OVERLAPPEDWINDOW, true, true, false},
        {"no caption", WS_POPUP | WS_THICKFRAME, true, false, false},
        {"only the border bit of the caption", WS_POPUP | WS_BORDER, true, false, true},
    };
    for (const Case& c : cases) {
        MenuWindow w("menus7", c.style);
        // The record's flags must be set before the block is applied, since that is when it is
        // decided whether the bar is attached.
        w.record().menu_bar_shown = c.shown;
        w.record().transparent = c.transparent;
        apply_block({"MENUBEGIN", "MENU File", "ITEM a", "MENUEND"});
        EXPECT_EQ(w.bar() != nullptr, c.attached) << c.what;
        auto* state = bars().state_of(w.window);
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->menu_bar) << c.what << ": built whether attached or not";
        if (!c.attached) {
            // The flag comes back on: the seam attaches the bar again.
            w.record().menu_bar_shown = true;
            w.record().transparent = false;
            // The failing cases break different conditions, so flag, transparency and style are
            // all put right before the seam is called.
            SetWindowLongPtrW(w.window, GWL_STYLE, WS_OVERLAPPEDWINDOW);
            test_context().seams.menu_bar_changed(w.id, w.window);
            EXPECT_NE(w.bar(), nullptr) << c.what;
        }
    }
}

TEST_F(MenusTest, ADestroyedWindowTakesItsCommandsAndItsDetachedBar) {
    HMENU detached = nullptr;
    HWND window = nullptr;
    {
        MenuWindow w("menus8");
        // With the flag off the bar is built but never attached. Windows destroys an attached menu
        // along with its window, but a detached one lives on until its owner destroys it, so this
        // is the case that tests the bars' own release.
        w.record().menu_bar_shown = false;
        apply_block({"MENUBEGIN@menus8", "MENU File", "ITEM gone", "MENUEND"});
        window = w.window;
        // A borrowed handle: the window's state keeps ownership, and the value is kept only to ask
        // IsMenu about it after the window has gone.
        detached = bars().state_of(w.window)->menu_bar.get();
        ASSERT_TRUE(IsMenu(detached));
        ASSERT_EQ(item_commands().entries_of("gone", window).size(), 1u);
    }
    EXPECT_TRUE(item_commands().entries_of("gone", std::nullopt).empty());
    EXPECT_FALSE(IsMenu(detached));
}

HBITMAP g_plain = nullptr;
HBITMAP g_checked = nullptr;

// Knows the one spec "pic" and answers null for others, which stands for an icon that cannot be
// drawn. The handles stay the test's own, and it deletes them itself.
HBITMAP test_renderer(std::string_view spec, bool checked) {
    if (spec != "pic") return nullptr;
    return checked ? g_checked : g_plain;
}

// Here by_position decides whether `item` is an index or a command id. The structure starts
// zeroed, so a failed query reads as no bitmap.
HBITMAP bitmap_of(HMENU menu, UINT item, bool by_position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    GetMenuItemInfoW(menu, item, by_position, &info);
    return info.hbmpItem;
}

TEST_F(MenusTest, IconsComeFromTheInstalledRenderer) {
    // No pixel data is passed, so the contents are undefined; the test compares handles only.
    g_plain = CreateBitmap(16, 16, 1, 32, nullptr);
    g_checked = CreateBitmap(16, 16, 1, 32, nullptr);
    MenuWindow w("menus9");
    // The icon is the fifth field of an ITEM line but the third of a SUB line.
    apply_block({"MENUBEGIN", "MENU File", "ITEM a\tA\t\t\tpic", "ITEM b\tB\t\t\tother",
                 "SUB s\tS\tpic", "ITEM in", "MENUEND"});
    HMENU file = w.top(0);
    EXPECT_EQ(bitmap_of(file, 0, true), nullptr) << "no renderer installed: no icons";

    menus::set_icon_renderer(test_renderer);
    bars().rebuild(w.window);
    // The rebuild made the bar anew, so the old File handle must not be used any more.
    file = w.top(0);
    EXPECT_EQ(bitmap_of(file, 0, true), g_plain);
    EXPECT_EQ(bitmap_of(file, 1, true), nullptr) << "a spec that does not render";
    EXPECT_EQ(bitmap_of(file, 2, true), g_plain) << "the submenu's icon, by position";
    run_line("MENUUPD a\t\t1");
    EXPECT_EQ(bitmap_of(file, 0, true), g_checked);
    run_line("MENUUPD a\t\t0");
    EXPECT_EQ(bitmap_of(file, 0, true), g_plain);

    // The renderer and the menus go first, so no menu still refers to the bitmaps when they are
    // deleted.
    menus::set_icon_renderer(nullptr);
    apply_block({"MENUBEGIN", "MENUEND"});
    DeleteObject(g_plain);
    DeleteObject(g_checked);
}

TEST_F(MenusTest, DispatchTakesOnlyMenuBarEntries) {
    MenuWindow w("menus10");
    apply_block({"MENUBEGIN", "MENU File", "ITEM a", "ITEM d\tD\t\td", "MENUEND"});
    const UINT a = GetMenuItemID(w.top(0), 0);
    const UINT d = GetMenuItemID(w.top(0), 1);
    EXPECT_TRUE(menus::dispatch_command(a));
    EXPECT_TRUE(menus::dispatch_command(d)) << "a disabled entry is still handled";
    EXPECT_FALSE(menus::dispatch_command(42));
    HMENU tray = CreatePopupMenu();
    menus::MenuItem item;
    item.id = "t";
    menus::fill_popup(tray, {item}, "tray", nullptr);
    const UINT t = GetMenuItemID(tray, 0);
    EXPECT_FALSE(menus::dispatch_command(t)) << "tray entries are not menu-bar commands";
    // WM_COMMAND through the window's procedure and the message seam.
    EXPECT_EQ(SendMessageW(w.window, WM_COMMAND, a, 0), 0);
    // Entries are dropped by the same context word and window they were added with. The menu
    // itself is left alone and is destroyed separately.
    menus::drop_commands("tray", nullptr);
    EXPECT_EQ(item_commands().find(t), nullptr);
    DestroyMenu(tray);
}

TEST_F(MenusTest, RoleItemsWorkInContextMenusAndNotInTheTray) {
    std::vector<menus::MenuItem> items(2);
    items[0].role = "copy";
    items[1].id = "plain";
    // The tray leaves the role item out, so "plain" moves up to position 0; a context menu keeps
    // both. Position 0 is therefore a registered command in either case.
    for (const auto& [context, expected] :
         {std::pair{"tray", std::vector<std::string>{"plain"}},
          std::pair{"ctx", std::vector<std::string>{"Copy\tCtrl+C", "plain"}}}) {
        HMENU popup = CreatePopupMenu();
        menus::fill_popup(popup, items, context, nullptr);
        EXPECT_EQ(texts(popup), expected) << context;
        const auto* first = item_commands().find(GetMenuItemID(popup, 0));
        ASSERT_NE(first, nullptr) << context;
        EXPECT_EQ(first->context_word, context);
        EXPECT_EQ(first->window, nullptr);
        menus::drop_commands(context, nullptr);
        EXPECT_EQ(item_commands().find(GetMenuItemID(popup, 0)), nullptr) << context;
        DestroyMenu(popup);
    }
}

TEST(MenuKeysUnderWine, TheUsLayoutPlacesPunctuation) {
    struct Case {
        const char* name;
        int vk;
    };
    // The backquote and the tilde share key 192: a name finds the key that carries the character,
    // shifted or not. The last name is a lone byte that is not complete UTF-8 and gives no key.
    for (const Case c :
         {Case{"/", 191}, Case{";", 186}, Case{"=", 187}, Case{"[", 219}, Case{"'", 222},
          Case{"`", 192}, Case{"~", 192}, Case{" ", 32}, Case{"a", 65}, Case{"\xe9", -1}}) {
        const auto vk = menus::key_name_to_vk(c.name);
        if (c.vk < 0)
            EXPECT_FALSE(vk) << c.name;
        else
            EXPECT_EQ(vk, std::optional<std::uint16_t>(c.vk)) << c.name;
    }
    const auto keys = menus::combination_to_keys("ctrl+shift+/");
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->modifiers, (std::vector<std::uint16_t>{VK_CONTROL, VK_SHIFT}));
    EXPECT_EQ(keys->key, 191);
    EXPECT_EQ(keys->hotkey_flags, static_cast<unsigned>(MOD_CONTROL | MOD_SHIFT));
}

} // namespace
