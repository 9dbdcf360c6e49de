#include "services/app_identity/app_id.h"

#include <algorithm>

#include "common/utf8.h"

namespace zelkor::app_identity {
namespace {

constexpr std::wstring_view kIdLead = L"zelkor.";

bool kept_in_id(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

wchar_t ascii_lower(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

} // namespace

std::wstring app_id(std::string_view app_title) {
    return std::wstring(kIdLead) + shortcut_name(app_title);
}

std::wstring shortcut_name(std::string_view app_title) {
    std::wstring name;
    for (char c : app_title)
        if (kept_in_id(c)) name += static_cast<wchar_t>(c);
    return name.empty() ? L"app" : name;
}

WindowIdentity window_identity(std::string_view app_title, std::wstring_view app_exe) {
    return {app_id(app_title), L"\"" + std::wstring(app_exe) + L"\"", to_utf16(app_title),
            std::wstring(app_exe) + L",0"};
}

bool shortcut_up_to_date(std::wstring_view raw_path, std::optional<std::wstring_view> stored_id,
                         std::wstring_view target, std::wstring_view app_id) {
    const bool same_path = std::ranges::equal(
        raw_path, target, [](wchar_t a, wchar_t b) { return ascii_lower(a) == ascii_lower(b); });
    return same_path && stored_id && *stored_id == app_id;
}

} // namespace zelkor::app_identity
