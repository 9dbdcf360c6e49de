// Hands each wire line from the pipe reader thread to the code that owns it:
// matching and cutting through the command table, reader-thread commands run
// at once, everything else posted to the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace zelkor::wire {

// Work for the UI thread; the UI thread owns it once posted.
using ui_task = std::function<void()>;

// Thread message that carries posted work to the UI thread.
inline constexpr unsigned kDispatchMessage = 0x8003;

// Must be called on the UI thread (which then has a message queue) before the
// reader thread starts. Also installs the dispatcher's own handlers.
void bind_ui_thread();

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
