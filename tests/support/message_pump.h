// Waiting on the test's own thread while it hosts windows or COM objects: their
// completions and events arrive as messages, so the wait has to run them.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "peer.h"

namespace peer {

// Runs this thread's messages until `done` holds; false at the deadline. It looks
// again at least every 100 ms, since `done` may turn on another thread's work.
inline bool pump_until(const std::function<bool()>& done, Duration limit = kPatience) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<Duration>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                  static_cast<DWORD>(std::min<long long>(left.count(), 100)),
                                  QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

} // namespace peer
