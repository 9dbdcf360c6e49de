// A thread nobody waits for, made with CreateThread. A detached std::thread
// goes through winpthreads, which hands a thread's record back for reuse while
// a thread that ended at once is still leaving; the next thread made can then
// start with that thread's argument (seen as a start routine reading a null
// state). Header-only, so the test stand-ins use it as the launcher does.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

namespace zelkor {

namespace detail {
inline DWORD WINAPI run_detached_work(void* job) {
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(job));
    // As with std::thread, an exception leaving the work ends the process;
    // every caller catches its own.
    (*work)();
    return 0;
}
} // namespace detail

// Runs `work` on a new thread; false (and `work` dropped) when none could be made.
inline bool start_detached(std::function<void()> work) {
    auto job = std::make_unique<std::function<void()>>(std::move(work));
    const HANDLE thread =
        CreateThread(nullptr, 0, detail::run_detached_work, job.get(), 0, nullptr);
    if (!thread) return false;
    job.release(); // the thread owns it now
    CloseHandle(thread);
    return true;
}

} // namespace zelkor
