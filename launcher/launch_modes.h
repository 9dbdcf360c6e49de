// The one-shot launch modes: start a program detached or attached, hand a line
// to a running instance. None of them opens a window or touches the wire.
#pragma once

#include <string>
#include <string_view>

namespace zelkor::launcher {

enum DeliveryResult : int { delivered = 0, unreachable = 1, refused = 2 };

// Writes `line` (already ending in LF) to an instance pipe whose server is our user.
DeliveryResult deliver_line(std::string_view pipe_name, std::string_view line);

int run_spawn_mode();
int run_run_mode();
int run_open_mode(const std::string& instance_pipe, const std::string& app_exe,
                  const std::string& open_argument);
int run_handoff_mode(const std::string& instance_pipe, const std::string& line);

} // namespace zelkor::launcher
