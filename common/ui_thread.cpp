#include "common/ui_thread.h"

#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "common/diagnostics.h"
#include "common/ui_ids.h"

namespace zelkor {
namespace {

// The work waiting for one window, and whether a kPostedWorkMessage for it is
// on its way: at most one is, whatever the number of records.
struct WindowQueue {
    std::deque<std::unique_ptr<UiTask>> tasks;
    bool message_pending = false;
};

// Never destroyed: a thread nobody joins may still post while the process ends.
std::mutex& g_queues_lock = *new std::mutex;
std::unordered_map<HWND, WindowQueue>& g_queues = *new std::unordered_map<HWND, WindowQueue>;

bool post_wake(HWND target) {
    if (PostMessageW(target, kPostedWorkMessage, 0, reinterpret_cast<LPARAM>(target))) return true;
    log_win32_failure(GetLastError(), "PostMessageW of posted work");
    return false;
}

// The next record for `target`; none when its queue is empty. A record that
// leaves work behind it posts a message for that work first, so that a modal
// loop the record runs (a menu, a message box, a drag) runs the rest.
std::unique_ptr<UiTask> take_next(HWND target, bool message_taken) {
    std::lock_guard lock(g_queues_lock);
    const auto found = g_queues.find(target);
    if (found == g_queues.end()) return nullptr;
    WindowQueue& queue = found->second;
    if (message_taken) queue.message_pending = false;
    if (queue.tasks.empty()) {
        if (!queue.message_pending) g_queues.erase(found);
        return nullptr;
    }
    std::unique_ptr<UiTask> task = std::move(queue.tasks.front());
    queue.tasks.pop_front();
    if (!queue.tasks.empty() && !queue.message_pending) queue.message_pending = post_wake(target);
    return task;
}

} // namespace

bool post_task(HWND target, std::unique_ptr<UiTask> task) {
    if (!task || !target) return false;
    // Freed after the lock is let go: a record's captures may post as they go.
    std::deque<std::unique_ptr<UiTask>> dropped;
    std::lock_guard lock(g_queues_lock);
    WindowQueue& queue = g_queues[target];
    if (!queue.message_pending) {
        if (!post_wake(target)) {
            // The window is gone: nothing queued for it can run any more.
            dropped = std::move(queue.tasks);
            g_queues.erase(target);
            return false;
        }
        queue.message_pending = true;
    }
    queue.tasks.push_back(std::move(task));
    return true;
}

void run_posted_task(LPARAM lparam, bool run) noexcept {
    const HWND target = reinterpret_cast<HWND>(lparam);
    bool message_taken = true;
    for (;;) {
        std::unique_ptr<UiTask> task;
        try {
            task = take_next(target, std::exchange(message_taken, false));
        } catch (...) {
            log_exception("taking posted work");
            return;
        }
        if (!task) return;
        if (!run || !*task) continue;
        try {
            (*task)();
        } catch (...) {
            // A failing task loses its own work only; the queue goes on.
            log_exception("posted work");
        }
    }
}

void forget_posted_tasks(HWND target) noexcept {
    std::deque<std::unique_ptr<UiTask>> dropped; // freed after the lock, as above
    {
        std::lock_guard lock(g_queues_lock);
        const auto found = g_queues.find(target);
        if (found == g_queues.end()) return;
        dropped = std::move(found->second.tasks);
        g_queues.erase(found);
    }
}

} // namespace zelkor
