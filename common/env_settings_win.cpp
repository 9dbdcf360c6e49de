#include "common/env_settings_win.h"

#include <windows.h>

#include <vector>

#include "common/utf8.h"

namespace zelkor {
namespace {

std::optional<std::string> read_ansi(const env_setting& s) {
    std::vector<char> buffer(s.buffer);
    const DWORD result = GetEnvironmentVariableA(s.name.data(), buffer.data(), s.buffer);
    if (!read_result_counts(s, result)) return std::nullopt;
    return std::string(buffer.data(), result);
}

std::optional<std::wstring> read_wide(const env_setting& s) {
    const std::wstring name = to_utf16(s.name);
    std::vector<wchar_t> buffer(s.buffer);
    const DWORD result = GetEnvironmentVariableW(name.c_str(), buffer.data(), s.buffer);
    if (!read_result_counts(s, result)) return std::nullopt;
    return std::wstring(buffer.data(), result);
}

std::optional<std::string> read_any_length(const env_setting& s) {
    const DWORD size = GetEnvironmentVariableA(s.name.data(), nullptr, 0);
    if (!read_result_counts(s, size)) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    const DWORD result =
        GetEnvironmentVariableA(s.name.data(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero, or a value that grew between the two calls, does not count.
    if (result == 0 || result >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), result);
}

} // namespace

std::optional<std::string> read_setting(env_id id) {
    const env_setting& s = setting_of(id);
    if (s.secret) return std::nullopt;
    std::optional<std::string> value;
    switch (s.reading) {
    case env_reading::ansi:
        value = read_ansi(s);
        break;
    case env_reading::wide:
        if (auto wide = read_wide(s)) value = to_utf8(*wide);
        break;
    case env_reading::exists:
        if (read_result_counts(s, GetEnvironmentVariableA(s.name.data(), nullptr, 0))) value = "";
        break;
    case env_reading::any_length:
        value = read_any_length(s);
        break;
    }
    if (value && !value_accepted(s, *value)) return std::nullopt;
    return value;
}

std::optional<std::wstring> read_setting_wide(env_id id) {
    const env_setting& s = setting_of(id);
    if (s.secret || s.reading != env_reading::wide) return std::nullopt;
    return read_wide(s);
}

start_settings read_start_settings() {
    return start_settings_from(read_setting);
}

} // namespace zelkor
