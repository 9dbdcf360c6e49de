// The keyboard as a user types on it: key presses and releases through
// SendInput, all in one call so that no other input comes between them.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace peer {

struct Key {
    WORD vk;
    bool up;
};

inline void press(const std::vector<Key>& keys) {
    std::vector<INPUT> inputs;
    for (const Key& k : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = k.vk;
        input.ki.dwFlags = k.up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
              inputs.size());
}

// Modifiers down, the key down and up, modifiers up in reverse.
inline std::vector<Key> chord(std::vector<WORD> modifiers, WORD key) {
    std::vector<Key> keys;
    for (WORD m : modifiers)
        keys.push_back({m, false});
    keys.push_back({key, false});
    keys.push_back({key, true});
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        keys.push_back({*it, true});
    return keys;
}

} // namespace peer
