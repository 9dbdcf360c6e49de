// The key readers through the current keyboard layout.
#include <windows.h>

#include "menus/kit/key_names.h"

#include <vector>

namespace zelkor::menus {
namespace {

std::int16_t scan_with_layout(char32_t c) {
    return static_cast<std::int16_t>(VkKeyScanW(static_cast<WCHAR>(c)));
}

} // namespace

std::optional<std::uint16_t> key_name_to_vk(std::string_view name) {
    return key_name_to_vk(name, scan_with_layout);
}

std::optional<ComboKeys> combination_to_keys(std::string_view text) {
    return combination_to_keys(text, scan_with_layout);
}

bool type_keys(const ComboKeys& keys) {
    std::vector<INPUT> inputs;
    auto press = [&](std::uint16_t vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags =
            (up ? KEYEVENTF_KEYUP : 0) | (is_extended_key(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(input);
    };
    for (std::uint16_t vk : keys.modifiers)
        press(vk, false);
    press(keys.key, false);
    press(keys.key, true);
    for (auto it = keys.modifiers.rbegin(); it != keys.modifiers.rend(); ++it)
        press(*it, true);
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

} // namespace zelkor::menus
