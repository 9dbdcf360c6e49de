#include "wire/query_keys.h"

#include <gtest/gtest.h>

namespace zelkor::wire {
namespace {

TEST(QueryKeys, MatchInTableOrder) {
    const struct {
        std::string_view key;
        QueryKind kind;
        std::string_view argument;
    } cases[] = {
        {"windows", QueryKind::windows, ""},
        {"win", QueryKind::main_state, ""},
        {"win:", QueryKind::window_state, ""},
        {"win:w1", QueryKind::window_state, "w1"},
        {"win:main", QueryKind::window_state, "main"},
        {"winx", QueryKind::unknown, ""},
        {"clipboard", QueryKind::clipboard, ""},
        {"clipboard:count", QueryKind::clipboard_count, ""},
        {"clipboard:counts", QueryKind::unknown, ""},
        {"mouse", QueryKind::main_mouse, ""},
        {"mouse:", QueryKind::window_mouse, ""},
        {"mouse:nowhere", QueryKind::window_mouse, "nowhere"},
        {"screens", QueryKind::screens, ""},
        {"screens ", QueryKind::unknown, ""},
        {"fgscreen", QueryKind::fgscreen, ""},
        {"idle", QueryKind::idle, ""},
        {"battery", QueryKind::battery, ""},
        {"frontmost", QueryKind::frontmost, ""},
        {"traypos", QueryKind::traypos, ""},
        {"item:save", QueryKind::item_anywhere, "save"},
        {"item@w1:save", QueryKind::item_in_window, "w1:save"},
        {"item", QueryKind::unknown, ""},
        {"Windows", QueryKind::unknown, ""},
        {"weather", QueryKind::unknown, ""},
        {"", QueryKind::unknown, ""},
    };
    for (const auto& c : cases) {
        const Query q = query_of(c.key);
        EXPECT_EQ(q.kind, c.kind) << c.key;
        if (c.kind != QueryKind::unknown) {
            EXPECT_EQ(q.argument, c.argument) << c.key;
        }
    }
}

} // namespace
} // namespace zelkor::wire
