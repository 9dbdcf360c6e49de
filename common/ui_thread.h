// The one way work reaches the UI thread: a heap record queued for a window of
// that thread and run by the window's procedure through run_posted_task, in the
// order posted. The queue is our own and has no bound: kPostedWorkMessage is
// posted only when none for that window is on its way, so a burst never meets
// the system's limit on posted messages. A post that fails frees the record at
// once, so the record always has exactly one owner. Posting is safe from any
// thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

namespace zelkor {

using UiTask = std::function<void()>;

bool post_task(HWND target, std::unique_ptr<UiTask> task);

// For the receiving procedure: runs (unless `run` is false) and frees the work
// queued for the window that kPostedWorkMessage's lParam names, until none is
// left. Exceptions end at the task that threw; the rest still runs.
void run_posted_task(LPARAM lparam, bool run = true) noexcept;

// Frees without running the work still queued for a window being destroyed.
void forget_posted_tasks(HWND target) noexcept;

} // namespace zelkor
