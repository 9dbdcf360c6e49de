/*
 * Checks whether a late request still refers to the window registered under its id, and the debug
 * line for secondary windows.
 */
#include "windows/controller_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkor::windows {
namespace {

using Handle = std::uintptr_t;
using Record = WindowRecord<Handle>;

// Id and handle must both match; "main" fails here because nothing was registered under it.
TEST(ControllerArrival, OnlyRequestsForTheSameLiveWindowCount) {
    WindowRegistry<Record> registry;
    Record r;
    r.window = 10;
    registry.insert("a", r);
    EXPECT_TRUE(still_current(registry, "a", 10));
    EXPECT_FALSE(still_current(registry, "a", 11)); // the id was reopened with a new window
    EXPECT_FALSE(still_current(registry, "gone", 10));
    EXPECT_FALSE(still_current(registry, "main", 10));
}

// An absent second result is printed as -2147467260.
TEST(ControllerArrival, SecondaryDebugText) {
    EXPECT_EQ(secwin_debug_text("w", true, 0, 0), "secwin 'w' transparent=1 qi=0 setbg=0");
    EXPECT_EQ(secwin_debug_text("popup1", false, -2147467262, std::nullopt),
              "secwin 'popup1' transparent=0 qi=-2147467262 setbg=-2147467260");
}

} // namespace
} // namespace zelkor::windows
