// The hand-over to the UI thread under Wine: bursts, order, modal loops that
// run posted work, a failing task and a post to a window that is gone.
#include "common/ui_thread.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/ui_ids.h"

namespace zelkor {
namespace {

LRESULT CALLBACK sink_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kPostedWorkMessage) {
        run_posted_task(lparam);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window of this thread that runs posted work as the owner
// window's procedure does.
class Sink {
  public:
    Sink() {
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = sink_procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"ZelkorUiThreadTestSink";
            return RegisterClassW(&wc);
        }();
        window_ = CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    ~Sink() {
        if (window_) DestroyWindow(window_);
    }
    HWND get() const { return window_; }

  private:
    HWND window_ = nullptr;
};

// Dispatches this thread's messages until `done` holds or the deadline passes.
template <typename Pred> bool pump_until(Pred done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

TEST(UiThreadHandOver, ABurstWaitsBehindOneMessageAndRunsWholeInOrder) {
    Sink sink;
    ASSERT_TRUE(sink.get());
    // Twice what Windows lets one thread's posted-message queue hold.
    constexpr int kBurst = 20000;
    std::vector<int> ran;
    bool all_taken = true;
    std::thread poster([&] {
        for (int i = 0; i < kBurst; ++i)
            all_taken &= post_task(sink.get(), std::make_unique<UiTask>([&ran, i] {
                                       ran.push_back(i);
                                       if (i == 7) throw std::runtime_error("task 7 fails");
                                   }));
    });
    poster.join();
    EXPECT_TRUE(all_taken);

    std::vector<LPARAM> waiting;
    MSG msg;
    while (PeekMessageW(&msg, sink.get(), kPostedWorkMessage, kPostedWorkMessage, PM_REMOVE))
        waiting.push_back(msg.lParam);
    EXPECT_EQ(waiting.size(), 1u) << "posted messages waiting for the burst";
    EXPECT_TRUE(ran.empty()) << "work ran before the UI thread took it";
    for (LPARAM lparam : waiting)
        run_posted_task(lparam);
    ASSERT_TRUE(pump_until([&] { return ran.size() >= kBurst; })) << ran.size() << " ran";
    std::vector<int> expected(kBurst);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ran, expected) << "every task once, in the order posted, past the one that threw";
}

// A menu, a message box or a drag runs a loop of its own inside a task; the
// work queued behind that task must still run inside the loop.
TEST(UiThreadHandOver, WorkQueuedBehindAModalLoopRunsInsideIt) {
    Sink sink;
    ASSERT_TRUE(sink.get());
    std::vector<std::string> order;
    bool inner_done = false;
    ASSERT_TRUE(post_task(sink.get(), std::make_unique<UiTask>([&] {
                              order.push_back("modal begins");
                              inner_done = pump_until([&] { return order.size() >= 3; });
                              // Posted while the loop runs, after the queue has emptied.
                              post_task(sink.get(),
                                        std::make_unique<UiTask>([&] { order.push_back("late"); }));
                              inner_done =
                                  inner_done && pump_until([&] { return order.size() >= 4; });
                              order.push_back("modal ends");
                          })));
    for (const char* name : {"first behind", "second behind"})
        ASSERT_TRUE(
            post_task(sink.get(), std::make_unique<UiTask>([&, name] { order.push_back(name); })));
    ASSERT_TRUE(pump_until([&] { return order.size() >= 5; })) << order.size();
    EXPECT_TRUE(inner_done);
    EXPECT_EQ(order, (std::vector<std::string>{"modal begins", "first behind", "second behind",
                                               "late", "modal ends"}));
}

TEST(UiThreadHandOver, APostThatCannotBeDeliveredFreesItsRecordAtOnce) {
    HWND gone = nullptr;
    {
        Sink sink;
        gone = sink.get();
    }
    auto held = std::make_shared<int>(1);
    EXPECT_FALSE(post_task(gone, std::make_unique<UiTask>([held] {})));
    EXPECT_FALSE(post_task(nullptr, std::make_unique<UiTask>([held] {})));
    EXPECT_EQ(held.use_count(), 1) << "a refused record was kept";

    // The hand-over to a live window still works after a refused one.
    Sink sink;
    bool ran = false;
    ASSERT_TRUE(post_task(sink.get(), std::make_unique<UiTask>([&ran, held] { ran = true; })));
    EXPECT_TRUE(pump_until([&] { return ran; }));
    EXPECT_TRUE(pump_until([&] { return held.use_count() == 1; })) << "a run record was kept";
}

} // namespace
} // namespace zelkor
