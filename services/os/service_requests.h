// The request/answer services (SECRET, LOGIN, POWER, SOUND, SHELL): what each
// reads from its argument text and the reply texts it answers with. Plain code;
// the Win32 calls live in secrets.cpp, login_item.cpp, power_sound.cpp and
// shell_actions.cpp, which run on the UI thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "wire/command_table.h"

namespace zelkor::services {

// The one request shape of these services: the reply id and the text after it.
struct ServiceRequest {
    std::string reply_id;
    std::string text;
};
ServiceRequest service_request(const wire::CommandArgs& args);

inline constexpr std::string_view kOkReply = "{\"ok\":true}";
inline constexpr std::string_view kFailedReply = "{\"ok\":false}";
inline constexpr std::string_view kUnknownOpReply = "{\"ok\":false,\"error\":\"unknown op\"}";
inline constexpr std::string_view kNoSuchFileReply = "{\"ok\":false,\"error\":\"no such file\"}";

std::string_view ok_reply(bool ok);

// SECRET: op (taken as sent), then service, account and value, each unescaped.
struct SecretRequest {
    std::string op;
    std::string service;
    std::string account;
    std::string value;
};
SecretRequest secret_request(std::string_view text);

// The Credential Manager's blob limit.
inline constexpr std::size_t kSecretLimit = 2560;

std::string secret_target(const SecretRequest& request);
// The refusal of a value above the limit; nothing when the value fits.
std::optional<std::string> secret_too_large_reply(std::size_t size);
// A found value, or null for a secret never set.
std::string secret_value_reply(const std::optional<std::string_view>& value);
std::string credential_write_failed_reply(unsigned long error);
inline constexpr std::string_view kCredentialReadFailedReply =
    "{\"ok\":false,\"error\":\"credential read failed\"}";
inline constexpr std::string_view kCredentialDeleteFailedReply =
    "{\"ok\":false,\"error\":\"credential delete failed\"}";

// LOGIN: op ("get", "set 1", "set 0") and the executable path (unescaped).
struct LoginRequest {
    std::string op;
    std::string path;
};
LoginRequest login_request(std::string_view text);

// The path's last component after a slash or backslash, ASCII lower case.
std::string executable_name(std::string_view path);
// False for an empty path and for the generic runtime executable, which cannot
// stand for the application: neither is written to the Run key.
bool can_be_login_item(std::string_view path);
std::string login_value_name(std::string_view app_title);
std::string login_value_data(std::string_view path);

enum class LoginStatus { enabled, disabled, unsupported };
std::string login_reply(LoginStatus status);

// POWER: mode "on" keeps the system awake, and display flag "1" the display too;
// anything else ends an earlier keep-awake.
struct PowerRequest {
    bool system = false;
    bool display = false;
};
PowerRequest power_request(std::string_view text);

// SOUND: the reply id (possibly empty) and the sound name (unescaped; empty
// for the default beep).
struct SoundRequest {
    std::string reply_id;
    std::string name;
};
SoundRequest sound_request(const wire::CommandArgs& args);

// SHELL: op ("open", "reveal", "trash") and the target (unescaped).
struct ShellRequest {
    std::string op;
    std::string target;
};
ShellRequest shell_request(std::string_view text);

// The shell's refusal to open, with its result code (32 or less).
std::string cannot_open_reply(long long code);
inline constexpr std::string_view kTrashFailedReply = "{\"ok\":false,\"error\":\"trash failed\"}";
inline constexpr std::string_view kTrashCancelledReply = "{\"ok\":false,\"error\":\"cancelled\"}";
// A move to the recycle bin from the shell's result and its aborted flag: the
// user declining to delete for good what the bin cannot take is a cancel.
std::string_view trash_reply(int result, bool aborted);

} // namespace zelkor::services
