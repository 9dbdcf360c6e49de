// Hands each wire line from the pipe reader thread to the code that owns it.
// Reader-thread commands finish here; everything else is posted to the UI thread.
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
// reader thread starts.
void bind_ui_thread();

// Hands the task to the UI thread; a post that fails frees it at once.
bool post_to_ui(std::unique_ptr<ui_task> task);

// Runs posted work when `message` is the dispatch message; the UI loop calls it.
bool run_posted(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

// Called by the reader loop for every complete line.
void dispatch_line(std::string_view line);

// The QUIT action: what both the QUIT command and the end of the pipe do.
void post_quit();

} // namespace zelkor::wire
