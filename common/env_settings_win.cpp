/*
 * Reads one table setting from the process environment in the way its row asks for, then filters
 * the outcome. setting_of gives the row, read_setting picks a helper by its reading field,
 * read_result_counts judges the raw API result and value_accepted the finished text. Nothing is
 * cached here, so two calls can differ if the environment changed between them.
 */
#include "common/env_settings_win.h"

#include <windows.h>

#include <vector>

#include "common/utf8.h"

namespace zelkor {
namespace {

std::optional<std::string> read_ansi(const EnvSetting& s) {
    std::vector<char> buffer(s.buffer);
    // The API takes a C string, so the characters behind s.name must end in a null.
    const DWORD result = GetEnvironmentVariableA(s.name.data(), buffer.data(), s.buffer);
    if (!read_result_counts(s, result)) return std::nullopt;
    // The result serves as the length here, so read_result_counts has to turn down a result that
    // reports a needed size larger than the buffer.
    return std::string(buffer.data(), result);
}

std::optional<std::wstring> read_wide(const EnvSetting& s) {
    const std::wstring name = to_utf16(s.name);
    std::vector<wchar_t> buffer(s.buffer);
    const DWORD result = GetEnvironmentVariableW(name.c_str(), buffer.data(), s.buffer);
    if (!read_result_counts(s, result)) return std::nullopt;
    return std::wstring(buffer.data(), result);
}

std::optional<std::string> read_any_length(const EnvSetting& s) {
    const DWORD size = GetEnvironmentVariableA(s.name.data(), nullptr, 0);
    if (!read_result_counts(s, size)) return std::nullopt;
    // For the value abc the first call gives 4, terminator included, so the buffer holds 5 and the
    // second call returns 3. A value that has grown to five characters makes it return 6, which is
    // turned down below.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    const DWORD result =
        GetEnvironmentVariableA(s.name.data(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero, or a value that grew between the two calls, does not count.
    if (result == 0 || result >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), result);
}

} // namespace

std::optional<std::string> read_setting(EnvId id) {
    const EnvSetting& s = setting_of(id);
    if (s.secret) return std::nullopt;
    std::optional<std::string> value;
    switch (s.reading) {
    case EnvReading::ansi:
        value = read_ansi(s);
        break;
    case EnvReading::wide:
        if (auto wide = read_wide(s)) value = to_utf8(*wide);
        break;
    case EnvReading::exists:
        if (read_result_counts(s, GetEnvironmentVariableA(s.name.data(), nullptr, 0))) value = "";
        break;
    case EnvReading::any_length:
        value = read_any_length(s);
        break;
    }
    if (value && !value_accepted(s, *value)) return std::nullopt;
    return value;
}

std::optional<std::wstring> read_setting_wide(EnvId id) {
    const EnvSetting& s = setting_of(id);
    if (s.secret || s.reading != EnvReading::wide) return std::nullopt;
    return read_wide(s);
}

StartSettings read_start_settings() {
    return start_settings_from(read_setting);
}

} // namespace zelkor
