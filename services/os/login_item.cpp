// LOGIN: the app's start-at-login value under the user's Run key. The key is
// opened, never created: without it the item is unsupported. UI thread.
#include <windows.h>

#include "common/diagnostics.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "services/os/os_services.h"

namespace zelkor::services {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

LoginStatus set_value(HKEY key, const std::wstring& name, std::string_view path) {
    const std::wstring data = to_utf16(login_value_data(path));
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    const LSTATUS result = RegSetValueExW(key, name.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    if (result == ERROR_SUCCESS) return LoginStatus::enabled;
    log_win32_failure(static_cast<std::uint32_t>(result), "RegSetValueExW of the login item");
    return LoginStatus::unsupported;
}

LoginStatus login_status(const LoginRequest& request, std::string_view app_title) {
    HKEY opened = nullptr;
    const LSTATUS result = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0,
                                         KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &opened);
    if (result != ERROR_SUCCESS) {
        log_win32_failure(static_cast<std::uint32_t>(result), "RegOpenKeyExW of the Run key");
        return LoginStatus::unsupported;
    }
    const UniqueRegKey key(opened);
    const std::wstring name = to_utf16(login_value_name(app_title));
    if (request.op == "get")
        return RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                       ERROR_SUCCESS
                   ? LoginStatus::enabled
                   : LoginStatus::disabled;
    if (request.op == "set 1") return set_value(key.get(), name, request.path);
    if (request.op == "set 0") {
        // Absent already is as good as removed.
        RegDeleteValueW(key.get(), name.c_str());
        return LoginStatus::disabled;
    }
    return LoginStatus::unsupported;
}

} // namespace

std::string answer_login(const LoginRequest& request, std::string_view app_title) {
    if (!can_be_login_item(request.path)) return login_reply(LoginStatus::unsupported);
    return login_reply(login_status(request, app_title));
}

} // namespace zelkor::services
