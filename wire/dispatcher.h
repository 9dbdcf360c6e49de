// Hands each wire line from the pipe reader thread to the code that owns it:
// matching and cutting through the command table, reader-thread commands run
// at once, everything else posted to the UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/ui_ids.h"
#include "common/ui_thread.h"

namespace zelkor::wire {

// Set on the UI thread before the reader thread starts: posted work goes to
// `sink`, a window of the UI thread whose procedure passes kPostedWorkMessage
// to run_posted (the owner window: the main window, or the host window).
void bind_ui_thread(HWND sink);

// Hands the task to the UI thread; a post that fails, or one made after
// shutdown began, frees it at once and returns false.
bool post_to_ui(std::unique_ptr<UiTask> task);

// Runs posted work when `message` is kPostedWorkMessage; the sink's procedure
// calls it. Work still queued when shutdown began is freed without running.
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
