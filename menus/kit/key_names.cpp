#include "menus/kit/key_names.h"

#include <array>
#include <utility>

#include "common/text_scan.h"

namespace zelkor::menus {
namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

bool is_one_of(std::string_view token, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (token == w) return true;
    return false;
}

constexpr std::array<std::pair<std::string_view, std::uint16_t>, 27> kKeyNames{{
    {"enter", 13},         {"return", 13},     {"tab", 9},       {"space", 32},
    {"esc", 27},           {"escape", 27},     {"backspace", 8}, {"forwarddelete", 46},
    {"down", 40},          {"home", 36},       {"end", 35},      {"pageup", 33},
    {"pagedown", 34},      {"comma", 188},     {"period", 190},  {"minus", 189},
    {"equal", 187},        {"left", 37},       {"slash", 191},   {"semicolon", 186},
    {"quote", 222},        {"backslash", 220}, {"grave", 192},   {"bracketleft", 219},
    {"bracketright", 221}, {"up", 38},         {"right", 39},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kAliases{{
    {"enter", "return"},     {"esc", "escape"},   {"delete", "backspace"}, {"del", "backspace"},
    {"apostrophe", "quote"}, {"equals", "equal"}, {"backtick", "grave"},   {"pgup", "pageup"},
    {"pgdn", "pagedown"},    {"'", "quote"},      {",", "comma"},          {"-", "minus"},
    {".", "period"},         {"/", "slash"},      {";", "semicolon"},      {"=", "equal"},
    {"[", "bracketleft"},    {"\\", "backslash"}, {"]", "bracketright"},   {"`", "grave"},
}};

std::string_view alias_of(std::string_view token) {
    for (const auto& [from, to] : kAliases)
        if (token == from) return to;
    return token;
}

constexpr std::uint16_t kVkControl = 17, kVkMenu = 18, kVkShift = 16, kVkLwin = 91;
constexpr unsigned kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8;
constexpr std::uint16_t kVkF1 = 112;

} // namespace

MenuAccelerator read_menu_accelerator(std::string_view text) {
    MenuAccelerator result;
    std::string_view key = text;
    for (;;) {
        const auto plus = key.find('+');
        if (plus == std::string_view::npos || plus == 0) break;
        const std::string token = lowered(key.substr(0, plus));
        if (is_one_of(token, {"alt", "opt", "option"}))
            result.alt = true;
        else if (token == "shift")
            result.shift = true;
        else if (!is_one_of(token, {"ctrl", "control", "cmd", "command", "meta", "super"}))
            break;
        key.remove_prefix(plus + 1);
    }
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') result.shift = true;
    result.key = std::string(key);
    return result;
}

KeyCombo read_key_combination(std::string_view text) {
    KeyCombo combo;
    bool empty_token = false;
    int key_tokens = 0;
    std::size_t start = 0;
    for (;;) {
        const auto plus = text.find('+', start);
        const std::string token = lowered(text.substr(
            start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        if (token.empty())
            empty_token = true;
        else if (is_one_of(token, {"cmd", "command", "meta"}))
            combo.cmd = true;
        else if (is_one_of(token, {"ctrl", "control"}))
            combo.ctrl = true;
        else if (is_one_of(token, {"alt", "opt", "option"}))
            combo.alt = true;
        else if (token == "shift")
            combo.shift = true;
        else if (is_one_of(token, {"win", "super"}))
            combo.win = true;
        else {
            combo.key = std::string(alias_of(token));
            ++key_tokens;
        }
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    combo.valid = key_tokens == 1 && !empty_token;
    if (!combo.valid) combo.key.clear();
    return combo;
}

std::optional<std::uint16_t> key_name_to_vk(std::string_view name, const CharScanner& scan) {
    const std::string key = lowered(name);
    if (key.size() == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(c - 'a' + 'A');
        if (c >= '0' && c <= '9') return static_cast<std::uint16_t>(c);
        const std::int16_t scanned = scan ? scan(static_cast<unsigned char>(c)) : -1;
        if (scanned == -1) return std::nullopt;
        return static_cast<std::uint16_t>(scanned & 0xFF);
    }
    if ((key.size() == 2 || key.size() == 3) && key[0] == 'f') {
        const int number = text_atoi(std::string_view(key).substr(1));
        if (number >= 1 && number <= 24) return static_cast<std::uint16_t>(kVkF1 + number - 1);
    }
    for (const auto& [known, vk] : kKeyNames)
        if (key == known) return vk;
    return std::nullopt;
}

bool is_extended_key(std::uint16_t vk) {
    switch (vk) {
    case 33: // Page Up
    case 34: // Page Down
    case 35: // End
    case 36: // Home
    case 37: // the arrows
    case 38:
    case 39:
    case 40:
    case 44: // Print Screen
    case 45: // Insert
    case 46: // Delete
    case 91: // the left and right Windows keys
    case 92:
    case 93:  // the menu key
    case 111: // the keypad's Divide
    case 144: // Num Lock
    case 163: // right Ctrl
    case 165: // right Alt
        return true;
    default:
        return false;
    }
}

std::optional<ComboKeys> combination_to_keys(std::string_view text, const CharScanner& scan) {
    const KeyCombo combo = read_key_combination(text);
    if (!combo.valid) return std::nullopt;
    ComboKeys keys;
    auto add = [&](bool on, std::uint16_t vk, unsigned flag) {
        if (!on) return;
        keys.modifiers.push_back(vk);
        keys.hotkey_flags |= flag;
    };
    add(combo.cmd || combo.ctrl, kVkControl, kModControl);
    add(combo.alt, kVkMenu, kModAlt);
    add(combo.shift, kVkShift, kModShift);
    add(combo.win, kVkLwin, kModWin);
    const auto vk = key_name_to_vk(combo.key, scan);
    if (!vk || *vk == 0) return std::nullopt;
    keys.key = *vk;
    return keys;
}

} // namespace zelkor::menus
