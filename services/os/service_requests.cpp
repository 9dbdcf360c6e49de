#include "services/os/service_requests.h"

#include <vector>

#include "common/json_text.h"
#include "wire/wire_text.h"

namespace zelkor::services {
namespace {

std::string field(const std::vector<std::string>& fields, std::size_t index) {
    return std::string(wire::field_or_empty(fields, index));
}

std::string unescaped_field(const std::vector<std::string>& fields, std::size_t index) {
    return wire::wire_unescape(wire::field_or_empty(fields, index));
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

ServiceRequest service_request(const wire::CommandArgs& args) {
    return {args.reply_id, args.text};
}

std::string_view ok_reply(bool ok) {
    return ok ? kOkReply : kFailedReply;
}

SecretRequest secret_request(std::string_view text) {
    const auto fields = wire::split_tabs(text);
    return {field(fields, 0), unescaped_field(fields, 1), unescaped_field(fields, 2),
            unescaped_field(fields, 3)};
}

std::string secret_target(const SecretRequest& request) {
    return request.service + "/" + request.account;
}

std::optional<std::string> secret_too_large_reply(std::size_t size) {
    if (size <= kSecretLimit) return std::nullopt;
    return "{\"ok\":false,\"error\":\"secret too large: " + std::to_string(size) +
           " bytes (Windows Credential Manager allows " + std::to_string(kSecretLimit) + ")\"}";
}

std::string secret_value_reply(const std::optional<std::string_view>& value) {
    return "{\"ok\":true,\"value\":" + (value ? json_string(*value) : std::string("null")) + "}";
}

std::string credential_write_failed_reply(unsigned long error) {
    return "{\"ok\":false,\"error\":\"credential write failed (" + std::to_string(error) + ")\"}";
}

LoginRequest login_request(std::string_view text) {
    const auto fields = wire::split_tabs(text);
    return {field(fields, 0), unescaped_field(fields, 1)};
}

std::string executable_name(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (char& c : name)
        c = ascii_lower(c);
    return name;
}

bool can_be_login_item(std::string_view path) {
    return !path.empty() && executable_name(path) != "zkr.exe";
}

std::string login_value_name(std::string_view app_title) {
    return "zelkor-" + std::string(app_title);
}

std::string login_value_data(std::string_view path) {
    return "\"" + std::string(path) + "\"";
}

std::string login_reply(LoginStatus status) {
    const char* word = status == LoginStatus::enabled    ? "enabled"
                       : status == LoginStatus::disabled ? "disabled"
                                                         : "unsupported";
    return std::string("{\"status\":\"") + word + "\"}";
}

PowerRequest power_request(std::string_view text) {
    const auto fields = wire::split_tabs(text);
    const bool on = wire::field_or_empty(fields, 0) == "on";
    return {on, on && wire::field_or_empty(fields, 1) == "1"};
}

SoundRequest sound_request(const wire::CommandArgs& args) {
    return {args.reply_id, wire::wire_unescape(args.text)};
}

ShellRequest shell_request(std::string_view text) {
    const auto fields = wire::split_tabs(text);
    return {field(fields, 0), unescaped_field(fields, 1)};
}

std::string cannot_open_reply(long long code) {
    return "{\"ok\":false,\"error\":" + json_string("cannot open (" + std::to_string(code) + ")") +
           "}";
}

std::string_view trash_reply(int result, bool aborted) {
    if (result != 0) return kTrashFailedReply;
    return aborted ? kTrashCancelledReply : kOkReply;
}

} // namespace zelkor::services
