// The request/answer services on the Windows side: each does its work and
// returns the JSON of its one reply. UI thread (the keep-awake state belongs to
// the thread that sets it; the shell calls need its COM apartment).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "services/os/service_requests.h"

namespace zelkor::services {

// secrets.cpp: one generic credential per secret.
std::string answer_secret(const SecretRequest& request);
// login_item.cpp: the app's value under the user's Run key.
std::string answer_login(const LoginRequest& request, std::string_view app_title);
// power_sound.cpp
std::string answer_power(const PowerRequest& request);
std::string play_sound(const std::string& name);
// shell_actions.cpp: `owner` parents anything the shell shows while trashing.
std::string answer_shell(const ShellRequest& request, HWND owner);

} // namespace zelkor::services
