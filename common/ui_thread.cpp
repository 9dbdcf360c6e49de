/*
 * Carries a task to a window's thread as a raw pointer in a message's lParam, with post_task
 * giving up ownership and run_posted_task taking it back.
 */
#include "common/ui_thread.h"

#include "common/diagnostics.h"
#include "common/ui_ids.h"

namespace zelkor {

bool post_task(HWND target, std::unique_ptr<UiTask> task) {
    if (!task || !target) return false;
    if (!PostMessageW(target, kPostedWorkMessage, 0, reinterpret_cast<LPARAM>(task.get()))) {
        log_win32_failure(GetLastError(), "PostMessageW of posted work");
        return false;
    }
    // The receiver may already have run and freed the record, so task must not be dereferenced
    // after a successful post.
    task.release();
    return true;
}

void run_posted_task(LPARAM lparam, bool run) noexcept {
    std::unique_ptr<UiTask> task(reinterpret_cast<UiTask*>(lparam));
    if (!run || !task || !*task) return;
    try {
        (*task)();
    } catch (...) {
        // A failing task loses its own work only; the loop goes on.
        log_exception("posted work");
    }
}

} // namespace zelkor
