// Hands each wire line from the pipe reader thread to the code that owns it:
// matching and cutting through the command table, reader-thread commands run
// at once, everything else posted to the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

// Work for the UI thread; the UI thread owns it once posted.
using ui_task = std::function<void()>;

namespace webview::detail {
class engine_base;
}

namespace zelkor::wire {

// Host dispatch message: carries posted work to the host window's procedure.
inline constexpr unsigned kDispatchMessage = 0x8003;

// Where posted work goes, set on the UI thread before the reader thread starts:
// the main window's engine (its dispatch), or, with no engine, the host window
// (kDispatchMessage, run by its window procedure through run_posted). With
// neither, work goes to the UI thread's own queue.
void bind_ui_thread();
void set_ui_target(webview::detail::engine_base* engine, void* host_window);
webview::detail::engine_base* ui_engine();

// Hands the task to the UI thread; a post that fails, or one made after
// shutdown began, frees it at once and returns false.
bool post_to_ui(std::unique_ptr<ui_task> task);

// Runs posted work when `message` is the dispatch message; the UI loop calls it.
// Work still queued when shutdown began is freed without running.
bool run_posted(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

// Called by the reader loop for every complete line. Only the reader thread
// calls it: the menu builder's block flags live here.
void dispatch_line(std::string_view line);

// The QUIT action: what both the QUIT command and the end of the pipe do.
void post_quit();

// Called once by the UI thread when its message loop has ended: sets the
// shutting-down flag under the dispatch lock, so no posted work runs after it.
void begin_shutdown();
bool shutting_down();

} // namespace zelkor::wire
