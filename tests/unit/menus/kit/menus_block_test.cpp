// Menu blocks as the reader thread sees them (through the command table and
// the block flags), the texts of built items, MENUUPD on the stored models,
// and the command table's ids and lookups.
#include "menus/kit/menu_block.h"
#include "menus/kit/menu_commands.h"
#include "menus/kit/menu_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace zelkor::menus {
namespace {

// One line per node: depth dots, then id|label|accelerator|flags|icon or
// "-" for a separator or "role:<name>".
void describe(const std::vector<MenuItem>& items, int depth, std::string& out) {
    for (const MenuItem& item : items) {
        out += std::string(depth, '.');
        if (item.separator)
            out += "-";
        else if (!item.role.empty())
            out += "role:" + item.role;
        else
            out += item.id + "|" + item.label + "|" + item.accelerator + "|" +
                   (item.checked ? "c" : "") + (item.disabled ? "d" : "") + "|" + item.icon;
        out += "\n";
        describe(item.children, depth + 1, out);
    }
}

std::string describe(const std::vector<TopMenu>& menus) {
    std::string out;
    for (const TopMenu& menu : menus) {
        out += "[" + menu.title + "/" + menu.role + "]\n";
        describe(menu.items, 1, out);
    }
    return out;
}

std::vector<MenuApply> feed(std::initializer_list<const char*> lines) {
    BlockLineReader reader;
    std::vector<MenuApply> applied;
    for (const char* line : lines)
        for (MenuApply& a : reader.feed(line))
            applied.push_back(std::move(a));
    return applied;
}

TEST(MenuBlocks, BuildTheTreesTheLinesDescribe) {
    struct Case {
        const char* what;
        std::vector<const char*> lines;
        const char* target;
        const char* tree;
    };
    const Case cases[] = {
        {"five fields",
         {"MENUBEGIN", "MENU File", "ITEM new\tNew\tCmd+N\t\t", "MENUEND"},
         "",
         "[File/]\n.new|New|Cmd+N||\n"},
        {"id only: label is the id; empty ITEM: empty id and label",
         {"MENUBEGIN", "MENU File", "ITEM save", "ITEM ", "MENUEND"},
         "",
         "[File/]\n.save|save|||\n.||||\n"},
        {"flags anywhere; extra fields ignored",
         {"MENUBEGIN", "MENU F", "ITEM a\tA\t\tcd\ticon.png\textra", "ITEM b\tB\t\tx", "MENUEND"},
         "",
         "[F/]\n.a|A||cd|icon.png\n.b|B|||\n"},
        {"items before the first MENU are dropped",
         {"MENUBEGIN", "ITEM lost", "SEP", "MENU Edit", "ITEM kept", "MENUEND"},
         "",
         "[Edit/]\n.kept|kept|||\n"},
        {"an unclosed SUB keeps what followed it",
         {"MENUBEGIN@w1", "MENU View", "SUB zoom\tZoom", "ITEM in", "SUB deeper", "ITEM deep",
          "MENUEND"},
         "w1",
         "[View/]\n.zoom|Zoom|||\n..in|in|||\n..deeper|deeper|||\n...deep|deep|||\n"},
        {"SUBEND without SUB ignored; SUB closed by the next MENU",
         {"MENUBEGIN", "MENU A", "SUBEND", "SUB s\t\tsf:x", "ITEM x", "MENU B", "ITEM y",
          "MENUEND"},
         "",
         "[A/]\n.s||||sf:x\n..x|x|||\n[B/]\n.y|y|||\n"},
        {"role menus, role items and separators",
         {"MENUBEGIN@main", "MENUROLE edit", "ROLEITEM standard", "SEP", "ROLEITEM copy",
          "MENUEND"},
         "main",
         "[/edit]\n.role:standard\n.-\n.role:copy\n"},
        {"no top menu at all", {"MENUBEGIN", "ITEM a", "MENUEND"}, "", ""},
        {"MENU outside a block is no top menu; item lines outside blocks are not items",
         {"MENU X", "ITEM a", "MENUBEGIN", "MENU Y", "MENUEND", "ITEM b", "MENUEND"},
         "",
         "[Y/]\n"},
    };
    for (const Case& c : cases) {
        BlockLineReader reader;
        std::vector<MenuApply> applied;
        for (const char* line : c.lines)
            for (MenuApply& a : reader.feed(line))
                applied.push_back(std::move(a));
        ASSERT_FALSE(applied.empty()) << c.what;
        EXPECT_EQ(applied.front().window_id, c.target) << c.what;
        EXPECT_EQ(describe(applied.front().menus), c.tree) << c.what;
    }
}

TEST(MenuBlocks, MenuEndOutsideABlockAppliesTheLastBlockAgain) {
    const auto applied =
        feed({"MENUEND", "MENUBEGIN@w2", "MENU A", "ITEM x", "MENUEND", "MENUEND"});
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].window_id, "");
    EXPECT_TRUE(applied[0].menus.empty());
    EXPECT_EQ(applied[2].window_id, "w2");
    EXPECT_EQ(applied[2].menus, applied[1].menus);
    EXPECT_EQ(describe(applied[2].menus), "[A/]\n.x|x|||\n");
}

TEST(MenuBlocks, MenuEndOutsideABlockLeavesAnOpenContextBlockAlone) {
    BlockLineReader reader;
    for (const char* line : {"MENUBEGIN", "MENU A", "ITEM x", "MENUEND", "CTXBEGIN", "ITEM c"})
        reader.feed(line);
    const auto again = reader.feed("MENUEND");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(describe(again[0].menus), "[A/]\n.x|x|||\n");
    ASSERT_EQ(reader.builder().items().take().size(), 1u) << "the context block keeps its item";
}

TEST(MenuBlocks, NothingIsAppliedBeforeMenuEnd) {
    EXPECT_TRUE(feed({"MENUBEGIN", "MENU A", "ITEM x", "SUB y", "SUBEND"}).empty());
}

TEST(MenuBlocks, TheOtherBlocksShareTheItemListsAndTakeThem) {
    BlockLineReader reader;
    for (const char* line : {"CTXBEGIN", "ITEM copyLink\tCopy link", "SUB more", "ITEM deep"})
        EXPECT_TRUE(reader.feed(line).empty()) << line;
    const std::vector<MenuItem> taken = reader.builder().items().take();
    std::string out;
    describe(taken, 0, out);
    EXPECT_EQ(out, "copyLink|Copy link|||\nmore|more|||\n.deep|deep|||\n");
    EXPECT_TRUE(reader.builder().items().take().empty()) << "taking resets the lists";
}

// The deepest submenu level of a list, 0 for a flat one; iterative, so that
// it can look at a tree of any depth.
std::size_t submenu_depth(const std::vector<MenuItem>& items) {
    std::size_t deepest = 0;
    std::vector<std::pair<const std::vector<MenuItem>*, std::size_t>> pending{{&items, 0}};
    while (!pending.empty()) {
        const auto [list, depth] = pending.back();
        pending.pop_back();
        for (const MenuItem& item : *list)
            if (!item.children.empty()) {
                deepest = std::max(deepest, depth + 1);
                pending.push_back({&item.children, depth + 1});
            }
    }
    return deepest;
}

// The path of submenu ids down to the item with the id, "" when absent.
bool path_to(const std::vector<MenuItem>& items, const std::string& id, std::string& path) {
    for (const MenuItem& item : items) {
        if (item.id == id) return true;
        if (item.children.empty()) continue;
        const std::size_t mark = path.size();
        path += item.id + "/";
        if (path_to(item.children, id, path)) return true;
        path.resize(mark);
    }
    return false;
}

TEST(MenuBlocks, SubmenusNestAtMostTheBoundAndDeeperLinesJoinTheDeepest) {
    constexpr std::size_t over = 6;
    BlockLineReader reader;
    std::vector<MenuApply> applied;
    auto feed_line = [&](const std::string& line) {
        for (MenuApply& a : reader.feed(line))
            applied.push_back(std::move(a));
    };
    feed_line("MENUBEGIN");
    feed_line("MENU A");
    for (std::size_t level = 1; level <= kMaxSubmenuDepth + over; ++level)
        feed_line("SUB s" + std::to_string(level));
    feed_line("ITEM deep");
    // The SUBENDs of the levels past the bound are ignored with their SUBs,
    // so the ones after them close the kept levels from the deepest up.
    for (std::size_t level = 0; level < over + 1; ++level)
        feed_line("SUBEND");
    feed_line("ITEM after");
    for (std::size_t level = 1; level < kMaxSubmenuDepth; ++level)
        feed_line("SUBEND");
    feed_line("ITEM top");
    feed_line("MENUEND");
    ASSERT_EQ(applied.size(), 1u);
    ASSERT_EQ(applied[0].menus.size(), 1u);
    const std::vector<MenuItem>& items = applied[0].menus[0].items;
    EXPECT_EQ(submenu_depth(items), kMaxSubmenuDepth);

    std::string kept;
    for (std::size_t level = 1; level <= kMaxSubmenuDepth; ++level)
        kept += "s" + std::to_string(level) + "/";
    std::string path;
    ASSERT_TRUE(path_to(items, "deep", path));
    EXPECT_EQ(path, kept) << "the items past the bound are in the deepest kept submenu";
    path.clear();
    ASSERT_TRUE(path_to(items, "after", path));
    EXPECT_EQ(path,
              kept.substr(0, kept.size() - ("s" + std::to_string(kMaxSubmenuDepth) + "/").size()));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].id, "top");
}

TEST(MenuBlocks, AFloodOfUnclosedSubmenusStaysWithinTheBoundInEveryBlock) {
    // Tens of thousands of levels would take a recursive copy or walk of the
    // tree far past a thread's stack.
    for (const char* begin : {"MENUBEGIN", "CTXBEGIN", "TRAYBEGIN"}) {
        SCOPED_TRACE(begin);
        BlockLineReader reader;
        reader.feed(begin);
        if (std::string_view(begin) == "MENUBEGIN") reader.feed("MENU A");
        for (int i = 0; i < 30000; ++i)
            reader.feed("SUB s");
        reader.feed("ITEM deep");
        std::vector<MenuItem> items;
        if (std::string_view(begin) == "MENUBEGIN") {
            const auto applied = reader.feed("MENUEND");
            ASSERT_EQ(applied.size(), 1u);
            ASSERT_EQ(applied[0].menus.size(), 1u);
            items = applied[0].menus[0].items;
        } else {
            items = reader.builder().items().take();
        }
        ASSERT_EQ(submenu_depth(items), kMaxSubmenuDepth);
        std::string path;
        EXPECT_TRUE(path_to(items, "deep", path));
    }
}

TEST(MenuTexts, AcceleratorSuffix) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cmd+N", "\tCtrl+Shift+N"}, // upper-case letter implies Shift
        {"Cmd+n", "\tCtrl+N"},
        {"Alt+Shift+p", "\tCtrl+Alt+Shift+P"},
        {"Cmd+", ""},
        {"", ""},
        {"F5", "\tCtrl+F5"},
        {"ctrl+delete", "\tCtrl+Delete"},
        {"Ctrl++", "\tCtrl++"},
    };
    for (const auto& [accelerator, suffix] : cases)
        EXPECT_EQ(accelerator_suffix(accelerator), suffix) << accelerator;
    MenuItem item;
    item.id = "new";
    EXPECT_EQ(item_text(item), "new");
    item.label = "New";
    item.accelerator = "Cmd+n";
    EXPECT_EQ(item_text(item), "New\tCtrl+N");
}

TEST(MenuTexts, RolesAndStandard) {
    std::string names;
    for (const Role* role : role_entries("standard"))
        names += role ? std::string(role->label) + "=" + std::string(role->shortcut) + ";" : "-;";
    EXPECT_EQ(names, "Undo=Ctrl+Z;Redo=Ctrl+Y;-;Cut=Ctrl+X;Copy=Ctrl+C;Paste=Ctrl+V;"
                     "Select All=Ctrl+A;");
    EXPECT_EQ(role_entries("selectAll").size(), 1u);
    EXPECT_TRUE(role_entries("selectall").empty()) << "names are case-sensitive";
    EXPECT_TRUE(role_entries("Undo").empty());
    EXPECT_EQ(find_role("paste")->shortcut, "Ctrl+V");
}

TEST(MenuTexts, BarShowsOrdinaryMenusAndOneEditMenu) {
    std::vector<TopMenu> source = {
        {"File", {}, ""},           {"", {MenuItem{}}, "window"}, {"ignored", {}, "edit"},
        {"", {MenuItem{}}, "edit"}, {"", {MenuItem{}}, "edit"},   {"Help", {}, ""},
    };
    std::string titles;
    for (const BarMenu& shown : bar_menus(source))
        titles += shown.title + "@" + std::to_string(shown.menu - source.data()) + ";";
    EXPECT_EQ(titles, "File@0;Edit@3;Help@5;");
}

TEST(MenuTexts, UpdatesReachEveryDepthAndOnlyGivenFields) {
    auto build = [] {
        BlockLineReader reader;
        std::vector<MenuApply> out;
        for (const char* line : {"MENUBEGIN", "MENU A", "ITEM save\tSave\tCmd+s\tc", "SUB save\tS",
                                 "ITEM save\tSave", "SUBEND", "ITEM other", "MENUEND"})
            for (MenuApply& a : reader.feed(line))
                out.push_back(std::move(a));
        return out.front().menus;
    };
    struct Case {
        std::vector<std::string> fields;
        const char* tree;
    };
    const Case cases[] = {
        {{"save"}, "[A/]\n.save|Save|Cmd+s|c|\n.save|S|||\n..save|Save|||\n.other|other|||\n"},
        {{"save", "", "1"},
         "[A/]\n.save|Save|Cmd+s|c|\n.save|S||c|\n..save|Save||c|\n.other|other|||\n"},
        {{"save", "Save As", "0", "0"},
         "[A/]\n.save|Save As|Cmd+s|d|\n.save|Save As||d|\n..save|Save As||d|\n.other|other|||\n"},
        {{"save", "", "", "yes"},
         "[A/]\n.save|Save|Cmd+s|cd|\n.save|S||d|\n..save|Save||d|\n.other|other|||\n"},
        {{"missing", "X", "1", "0"},
         "[A/]\n.save|Save|Cmd+s|c|\n.save|S|||\n..save|Save|||\n.other|other|||\n"},
    };
    for (const Case& c : cases) {
        std::vector<TopMenu> menus = build();
        update_items(menus, item_update_from(c.fields));
        EXPECT_EQ(describe(menus), c.tree) << c.fields.size();
    }
}

using Table = CommandTable<int, int>;

Table::Command entry(const char* item_id, const char* context, int window, const char* key = "",
                     bool alt = false, bool shift = false) {
    Table::Command c;
    c.item_id = item_id;
    c.context_word = context;
    c.window = window;
    c.key = key;
    c.alt = alt;
    c.shift = shift;
    return c;
}

TEST(MenuCommandTable, IdsGrowFromOneThousandAndTheIndexHoldsMany) {
    Table table;
    EXPECT_EQ(table.add(entry("save", "menu", 1))->command_id, 1000u);
    EXPECT_EQ(table.add(entry("save", "menu", 2))->command_id, 1001u);
    EXPECT_EQ(table.add(entry("save", "tray", 0))->command_id, 1002u);
    EXPECT_EQ(table.add(entry("", "menu", 1))->command_id, 1003u);
    auto role = entry("", "ctx", 0);
    role.role = "copy";
    EXPECT_EQ(table.add(role)->command_id, 1004u);
    EXPECT_EQ(table.indexed(), 3u) << "empty ids and roles stay out of the index";
    EXPECT_EQ(table.entries_of("save", std::nullopt).size(), 3u);
    EXPECT_EQ(table.entries_of("save", 2).size(), 1u);
    EXPECT_EQ(table.entries_of("", std::nullopt).size(), 0u);

    table.drop("menu", 1);
    EXPECT_EQ(table.find(1000), nullptr);
    EXPECT_EQ(table.find(1003), nullptr);
    EXPECT_NE(table.find(1001), nullptr);
    EXPECT_EQ(table.entries_of("save", std::nullopt).size(), 2u);
    EXPECT_EQ(table.add(entry("again", "menu", 1))->command_id, 1005u) << "ids are not reused";
    table.drop("menu", std::nullopt);
    EXPECT_EQ(table.size(), 2u);
}

TEST(MenuCommandTable, DroppingByMenuTakesOnlyThoseMenusEntries) {
    Table table;
    auto in_menu = [](const char* item_id, const char* context, int menu) {
        auto c = entry(item_id, context, 0);
        c.menu = menu;
        return c;
    };
    table.add(in_menu("open", "tray", 10)); // 1000, the root
    table.add(in_menu("deep", "tray", 11)); // 1001, its submenu
    table.add(in_menu("open", "tray", 20)); // 1002, the newer menu
    table.add(in_menu("open", "ctx", 30));  // 1003
    table.drop_in_menus({10, 11});
    EXPECT_EQ(table.find(1000), nullptr);
    EXPECT_EQ(table.find(1001), nullptr);
    EXPECT_NE(table.find(1002), nullptr) << "another menu of the same context word stays";
    EXPECT_NE(table.find(1003), nullptr);
    EXPECT_EQ(table.entries_of("open", std::nullopt).size(), 2u);
    EXPECT_TRUE(table.entries_of("deep", std::nullopt).empty());
    table.drop_in_menus({});
    EXPECT_EQ(table.size(), 2u);
}

TEST(MenuCommandTable, PastSixteenBitsTheNextFreeIdFromOneThousandIsTaken) {
    Table table;
    table.add(entry("a", "menu", 1)); // 1000
    table.add(entry("b", "menu", 1)); // 1001
    table.add(entry("c", "tray", 0)); // 1002
    table.drop("menu", 1);
    table.set_next_id(kLastCommandId);
    EXPECT_EQ(table.add(entry("d", "menu", 1))->command_id, 65535u);
    EXPECT_EQ(table.add(entry("e", "menu", 1))->command_id, 1000u);
    EXPECT_EQ(table.add(entry("f", "menu", 1))->command_id, 1001u);
    EXPECT_EQ(table.add(entry("g", "menu", 1))->command_id, 1003u) << "1002 is still live";
    EXPECT_EQ(table.entries_of("g", std::nullopt).front()->command_id, 1003u);
}

TEST(MenuCommandTable, AcceleratorMatchIsTheFirstExactOne) {
    Table table;
    table.add(entry("tray_k", "tray", 0, "k"));
    table.add(entry("other_window", "menu", 2, "k"));
    table.add(entry("upper", "menu", 1, "K", false, true));
    table.add(entry("lower", "menu", 1, "k"));
    table.add(entry("lower_again", "menu", 1, "k"));
    table.add(entry("alt", "menu", 1, "k", true, false));
    table.add(entry("word", "menu", 1, "F5"));
    table.add(entry("digit", "menu", 1, "1"));
    struct Case {
        char key;
        bool alt, shift;
        const char* found; // "" none
    };
    const Case cases[] = {
        {'k', false, true, "upper"}, {'k', false, false, "lower"}, {'k', true, false, "alt"},
        {'k', true, true, ""},       {'1', false, false, "digit"}, {'f', false, false, ""},
    };
    for (const Case& c : cases) {
        const auto* found = table.accelerator_match(1, c.key, c.alt, c.shift);
        EXPECT_EQ(found ? found->item_id : std::string(), c.found) << c.key << c.alt << c.shift;
    }
    EXPECT_EQ(table.accelerator_match(3, 'k', false, false), nullptr);
}

} // namespace
} // namespace zelkor::menus
