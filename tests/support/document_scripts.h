// Checks on the document scripts a webview was given by what they are, not by
// where they stand or how many there are: any area may add scripts of its own,
// before, between or after the ones a test cares about.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace peer {

struct WantedScript {
    std::string label;
    std::string text; // the whole script, or a marker it contains
    bool whole = true;

    bool matches(const std::string& script) const {
        return whole ? script == text : script.find(text) != std::string::npos;
    }
};

inline WantedScript script_is(std::string label, std::string_view text) {
    return {std::move(label), std::string(text), true};
}
inline WantedScript script_containing(std::string label, std::string_view marker) {
    return {std::move(label), std::string(marker), false};
}

// Every wanted script is among `scripts`, each after the one listed before it.
inline ::testing::AssertionResult scripts_in_order(const std::vector<std::string>& scripts,
                                                   const std::vector<WantedScript>& wanted) {
    const auto listing = [&] {
        std::string out;
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const std::string& s = scripts[i];
            out += "\n  " + std::to_string(i) + ": " +
                   s.substr(0, std::min(s.find('\n'), std::size_t{72}));
        }
        return out;
    };
    std::size_t next = 0;
    const WantedScript* previous = nullptr;
    for (const WantedScript& w : wanted) {
        const auto from = scripts.begin() + static_cast<std::ptrdiff_t>(next);
        const auto found = std::find_if(from, scripts.end(), [&](auto& s) { return w.matches(s); });
        if (found == scripts.end()) {
            const bool earlier =
                std::any_of(scripts.begin(), from, [&](auto& s) { return w.matches(s); });
            return ::testing::AssertionFailure()
                   << "the " << w.label << " script "
                   << (earlier ? "comes before the " + previous->label + " script" : "is missing")
                   << "; the scripts given:" << listing();
        }
        next = static_cast<std::size_t>(found - scripts.begin()) + 1;
        previous = &w;
    }
    return ::testing::AssertionSuccess();
}

} // namespace peer
