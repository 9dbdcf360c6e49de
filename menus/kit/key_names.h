// Keyboard descriptions as the runtime writes them ("Cmd+Shift+K", "alt+/"):
// the menu accelerator reader (labels and matching of menu items; Ctrl always
// implied), the key-combination reader (hotkeys, keystrokes, role items; each
// modifier apart, "super" is the Win key), key names to virtual keys, and a
// combination to the keys to press. The readers are plain and pure, callable
// from any thread; the names without a scanner use the keyboard layout
// (VkKeyScanW) and are defined on Windows only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::menus {

struct MenuAccelerator {
    std::string key; // as written, after the recognised modifiers
    bool alt = false;
    bool shift = false;
};

MenuAccelerator read_menu_accelerator(std::string_view text);

struct KeyCombo {
    bool cmd = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;
    std::string key; // lower case, aliases applied; "" when not valid
    bool valid = false;

    bool operator==(const KeyCombo&) const = default;
};

KeyCombo read_key_combination(std::string_view text);

// One character the layout must place: its virtual key in the low byte, or
// -1 when the layout has no key for it (VkKeyScanW's contract).
using CharScanner = std::function<std::int16_t(char32_t)>;

std::optional<std::uint16_t> key_name_to_vk(std::string_view name, const CharScanner& scan);

// The keys of a combination: modifiers in press order (Ctrl, Alt, Shift, Win),
// the main key, and the MOD_ flag word RegisterHotKey takes.
struct ComboKeys {
    std::vector<std::uint16_t> modifiers;
    std::uint16_t key = 0;
    unsigned hotkey_flags = 0;
};

std::optional<ComboKeys> combination_to_keys(std::string_view text, const CharScanner& scan);

// The same through the current keyboard layout (VkKeyScanW). Windows only.
std::optional<std::uint16_t> key_name_to_vk(std::string_view name);
std::optional<ComboKeys> combination_to_keys(std::string_view text);

// Keys of the enhanced keyboard's own blocks (arrows, Home, End, Page Up and
// Down, Insert, Delete, the Windows and menu keys, the right Ctrl and Alt, the
// keypad's Divide, Num Lock, Print Screen): sent without the extended-key
// flag they arrive as the numeric keypad's keys of the same scan code.
bool is_extended_key(std::uint16_t vk);

// Types the combination as one SendInput: the modifiers down in order, the key
// down and up, the modifiers up in reverse, extended keys flagged. True when
// every input went in. Windows only.
bool type_keys(const ComboKeys& keys);

} // namespace zelkor::menus
