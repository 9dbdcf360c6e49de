// Fuzz target for the menu blocks and the key readers: any run of lines builds
// a tree without crashing, every apply request is a copy that later lines do
// not change, and the readers keep their promises on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "menus/kit/key_names.h"
#include "menus/kit/menu_block.h"
#include "menus/kit/menu_text.h"

using namespace zelkor;

namespace {

std::int16_t no_layout(char32_t) {
    return -1;
}

void check_keys(std::string_view text) {
    const menus::KeyCombo combo = menus::read_key_combination(text);
    if (!combo.valid && !combo.key.empty()) __builtin_trap();
    if (const auto keys = menus::combination_to_keys(text, no_layout)) {
        if (!combo.valid || keys->key == 0 || keys->modifiers.size() > 4) __builtin_trap();
    }
    const menus::MenuAccelerator accelerator = menus::read_menu_accelerator(text);
    if (accelerator.key.size() > text.size()) __builtin_trap();
    const std::string suffix = menus::accelerator_suffix(text);
    if (!suffix.empty() && !suffix.starts_with("\tCtrl+")) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    menus::BlockLineReader reader;
    std::vector<menus::MenuApply> applied;
    std::size_t start = 0;
    while (start <= input.size()) {
        auto end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        check_keys(line);
        for (auto& request : reader.feed(line))
            applied.push_back(std::move(request));
        start = end + 1;
    }
    for (auto& request : applied) {
        const auto before = request.menus;
        menus::update_items(request.menus, menus::item_update_from(std::vector<std::string>{"x"}));
        if (request.menus != before) __builtin_trap(); // an id alone changes nothing
        (void)menus::bar_menus(request.menus);
    }
    (void)reader.builder().items().take();
    return 0;
}
