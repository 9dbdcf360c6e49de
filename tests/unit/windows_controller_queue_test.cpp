#include "windows/controller_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelkor::windows {
namespace {

using Handle = std::uintptr_t;
using Record = WindowRecord<Handle>;

TEST(ControllerQueue, StartsOneCreationAndDrainsInOrder) {
    ControllerQueue<Handle, std::shared_ptr<std::string>> queue;
    auto a = std::make_shared<std::string>("a");
    EXPECT_TRUE(queue.enqueue(10, a)); // the first request starts the creation
    EXPECT_FALSE(queue.enqueue(20, std::make_shared<std::string>("b")));
    EXPECT_FALSE(queue.enqueue(30, std::make_shared<std::string>("c")));
    EXPECT_EQ(a.use_count(), 2); // the queue holds its own reference

    auto waiting = queue.take_all();
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(*waiting[0].handler, "a");
    EXPECT_EQ(waiting[1].window, 20u);
    EXPECT_EQ(*waiting[2].handler, "c");
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.creating());

    EXPECT_TRUE(queue.enqueue(40, a)); // after the drain a new creation starts
    waiting.clear();
    queue.take_all();
    EXPECT_EQ(a.use_count(), 1); // dropping the entries drops the references
}

TEST(ControllerQueue, OnlyRequestsForTheSameLiveWindowCount) {
    WindowRegistry<Record> registry;
    Record r;
    r.window = 10;
    registry.insert("a", r);
    EXPECT_TRUE(still_current(registry, "a", 10));
    EXPECT_FALSE(still_current(registry, "a", 11)); // the id was reopened with a new window
    EXPECT_FALSE(still_current(registry, "gone", 10));
    EXPECT_FALSE(still_current(registry, "main", 10));
}

TEST(ControllerQueue, SecondaryDebugText) {
    EXPECT_EQ(secwin_debug_text("w", true, 0, 0), "secwin 'w' transparent=1 qi=0 setbg=0");
    EXPECT_EQ(secwin_debug_text("popup1", false, -2147467262, std::nullopt),
              "secwin 'popup1' transparent=0 qi=-2147467262 setbg=-2147467260");
}

} // namespace
} // namespace zelkor::windows
