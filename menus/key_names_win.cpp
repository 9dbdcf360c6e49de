// The key readers through the current keyboard layout.
#include <windows.h>

#include "menus/key_names.h"

namespace zelkor::menus {
namespace {

std::int16_t scan_with_layout(char32_t c) {
    // WCHAR holds 16 bits; key_name_to_vk passes single bytes, which fit.
    return static_cast<std::int16_t>(VkKeyScanW(static_cast<WCHAR>(c)));
}

} // namespace

std::optional<std::uint16_t> key_name_to_vk(std::string_view name) {
    // The second argument selects the overload that takes a scanner, so this does not call itself.
    return key_name_to_vk(name, scan_with_layout);
}

std::optional<ComboKeys> combination_to_keys(std::string_view text) {
    return combination_to_keys(text, scan_with_layout);
}

} // namespace zelkor::menus
