// The one way work reaches the UI thread: a heap record posted to a window of
// that thread as kPostedWorkMessage, run and freed by the window's procedure
// through run_posted_task. A post that fails frees the record at once, so the
// record always has exactly one owner. Posting is safe from any thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

namespace zelkor {

using UiTask = std::function<void()>;

bool post_task(HWND target, std::unique_ptr<UiTask> task);

// For the receiving procedure: runs the task carried by kPostedWorkMessage's
// lParam (unless `run` is false) and frees it. Exceptions end at the task.
void run_posted_task(LPARAM lparam, bool run = true) noexcept;

} // namespace zelkor
