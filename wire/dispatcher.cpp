#include "wire/dispatcher.h"

#include <windows.h>

#include <atomic>

#include "wire/pipe_security.h"
#include "wire/wire_text.h"

namespace zelkor::wire {
namespace {

std::atomic<DWORD> g_ui_thread{0};

} // namespace

void bind_ui_thread() {
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // creates the queue
    g_ui_thread = GetCurrentThreadId();
}

bool post_to_ui(std::unique_ptr<ui_task> task) {
    if (!task) return false;
    if (!PostThreadMessageW(g_ui_thread, kDispatchMessage, 0,
                            reinterpret_cast<LPARAM>(task.get())))
        return false;
    task.release();
    return true;
}

bool run_posted(unsigned message, std::uintptr_t, std::intptr_t lparam) {
    if (message != kDispatchMessage) return false;
    std::unique_ptr<ui_task> task(reinterpret_cast<ui_task*>(lparam));
    if (task && *task) (*task)();
    return true;
}

void post_quit() {
    post_to_ui(std::make_unique<ui_task>([] { PostQuitMessage(0); }));
}

void dispatch_line(std::string_view line) {
    if (auto name = cut_simple(line, "PIPELOCK ")) {
        pipe_lock_down(*name);
    } else if (line == "QUIT") {
        post_quit();
    }
    // Every other line is ignored: no reply, no log.
}

} // namespace zelkor::wire
