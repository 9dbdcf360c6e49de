// The key readers: menu accelerators, key combinations, key names and the keys
// a combination presses. Characters the layout places are scanned by a fixed
// US-layout stand-in here; the real layout is checked under Wine.
#include "menus/kit/key_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelkor::menus {
namespace {

// The US layout's answers for the characters the cases use.
std::int16_t us_scan(char32_t c) {
    switch (c) {
    case '/':
        return 191;
    case ';':
        return 186;
    case ' ':
        return 32;
    default:
        return -1;
    }
}

TEST(MenuAccelerator, ReadsModifiersAndKey) {
    struct Case {
        const char* text;
        const char* key;
        bool alt, shift;
    };
    const Case cases[] = {
        {"Cmd+Shift+k", "k", false, true},
        {"Cmd+K", "K", false, true}, // an upper-case letter implies Shift
        {"Cmd+k", "k", false, false},
        {"Cmd+N", "N", false, true},
        {"Ctrl+Alt+Delete", "Delete", true, false},
        {"Alt+Shift+p", "p", true, true},
        {"opt+option+x", "x", true, false},
        {"Ctrl++", "+", false, false},
        {"+", "+", false, false},
        {"+a", "+a", false, false},
        {"Win+K", "Win+K", false, false}, // Win is no modifier here
        {"super+l", "l", false, false},   // "super" only implies Ctrl
        {"Cmd+", "", false, false},
        {"F5", "F5", false, false},
        {"", "", false, false},
        {"META+Command+CONTROL+z", "z", false, false},
        {"shift+Foo+k", "Foo+k", false, true},
    };
    for (const Case& c : cases) {
        const MenuAccelerator read = read_menu_accelerator(c.text);
        EXPECT_EQ(read.key, c.key) << c.text;
        EXPECT_EQ(read.alt, c.alt) << c.text;
        EXPECT_EQ(read.shift, c.shift) << c.text;
    }
}

TEST(KeyCombination, ReadsEveryModifierApartAndValidity) {
    struct Case {
        const char* text;
        KeyCombo combo;
    };
    auto combo = [](bool cmd, bool ctrl, bool alt, bool shift, bool win, const char* key) {
        return KeyCombo{cmd, ctrl, alt, shift, win, key, *key != '\0'};
    };
    const Case cases[] = {
        {"ctrl+shift+a", combo(false, true, false, true, false, "a")},
        {"Cmd+Ctrl+K", combo(true, true, false, false, false, "k")},
        {"super+l", combo(false, false, false, false, true, "l")},
        {"WIN+Opt+Option+alt+x", combo(false, false, true, false, true, "x")},
        {"ctrl+", combo(false, true, false, false, false, "")},
        {"ctrl++", combo(false, true, false, false, false, "")},
        {"a+b", combo(false, false, false, false, false, "")},
        {"shift", combo(false, false, false, true, false, "")},
        {"", combo(false, false, false, false, false, "")},
        {"alt+delete", combo(false, false, true, false, false, "backspace")},
        {"alt+Del", combo(false, false, true, false, false, "backspace")},
        {"alt+forwarddelete", combo(false, false, true, false, false, "forwarddelete")},
        {"alt+/", combo(false, false, true, false, false, "slash")},
        {"meta+\\", combo(true, false, false, false, false, "backslash")},
        {"command+`", combo(true, false, false, false, false, "grave")},
        {"control+Enter", combo(false, true, false, false, false, "return")},
        {"esc", combo(false, false, false, false, false, "escape")},
        {"pgup", combo(false, false, false, false, false, "pageup")},
        {"'", combo(false, false, false, false, false, "quote")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_key_combination(c.text), c.combo) << c.text;
}

TEST(KeyNames, NameToVirtualKey) {
    struct Case {
        const char* name;
        int vk; // -1: fails
    };
    const Case cases[] = {
        {"a", 65},
        {"Z", 90},
        {"0", 48},
        {"9", 57},
        {"f", 70},
        {"f1", 112},
        {"F12", 123},
        {"f13", 124},
        {"f24", 135},
        {"f25", -1},
        {"f0", -1},
        {"fx", -1},
        {"f100", -1},
        {"enter", 13},
        {"Return", 13},
        {"tab", 9},
        {"space", 32},
        {"esc", 27},
        {"escape", 27},
        {"backspace", 8},
        {"forwarddelete", 46},
        {"delete", -1},
        {"home", 36},
        {"end", 35},
        {"pageup", 33},
        {"pagedown", 34},
        {"comma", 188},
        {"period", 190},
        {"minus", 189},
        {"equal", 187},
        {"slash", 191},
        {"semicolon", 186},
        {"quote", 222},
        {"backslash", 220},
        {"grave", 192},
        {"bracketleft", 219},
        {"bracketright", 221},
        {"up", 38},
        {"down", 40},
        {"left", 37},
        {"right", 39},
        {"/", 191},
        {";", 186},
        {"~", -1},
        {"\xc3\xa9", -1}, // é: two UTF-8 bytes, not in the table
        {"", -1},
    };
    for (const Case& c : cases) {
        const auto vk = key_name_to_vk(c.name, us_scan);
        if (c.vk < 0)
            EXPECT_FALSE(vk) << c.name << " gave " << (vk ? *vk : 0);
        else
            EXPECT_EQ(vk, std::optional<std::uint16_t>(c.vk)) << c.name;
    }
}

TEST(KeyNames, CombinationToKeys) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::uint16_t> modifiers;
        std::uint16_t key;
        unsigned flags;
    };
    const Case cases[] = {
        {"ctrl+shift+a", true, {17, 16}, 65, 6},
        {"Cmd+Ctrl+K", true, {17}, 75, 2},
        {"super+l", true, {91}, 76, 8},
        {"win+shift+alt+cmd+1", true, {17, 18, 16, 91}, 49, 15},
        {"alt+delete", true, {18}, 8, 1},
        {"alt+forwarddelete", true, {18}, 46, 1},
        {"alt+/", true, {18}, 191, 1},
        {"f13", true, {}, 124, 0},
        {"ctrl+f25", false, {}, 0, 0},
        {"ctrl+", false, {}, 0, 0},
        {"ctrl++", false, {}, 0, 0},
        {"a+b", false, {}, 0, 0},
        {"shift", false, {}, 0, 0},
        {"ctrl+\xc3\xa9", false, {}, 0, 0},
        {"Ctrl+Z", true, {17}, 90, 2},
    };
    for (const Case& c : cases) {
        const auto keys = combination_to_keys(c.text, us_scan);
        ASSERT_EQ(keys.has_value(), c.ok) << c.text;
        if (!keys) continue;
        EXPECT_EQ(keys->modifiers, c.modifiers) << c.text;
        EXPECT_EQ(keys->key, c.key) << c.text;
        EXPECT_EQ(keys->hotkey_flags, c.flags) << c.text;
    }
}

} // namespace
} // namespace zelkor::menus
