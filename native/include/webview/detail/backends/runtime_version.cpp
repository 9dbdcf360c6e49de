/*
 * Reads the version from the last component of a runtime folder, refuses builds that are too old,
 * and derives the client library's path from the same folder.
 */
#include "webview/detail/backends/runtime_version.h"

#include <limits>

namespace webview::detail {

namespace {

std::uint32_t parse_part(std::wstring_view part) {
    if (part.empty()) return 0;
    std::uint64_t value = 0;
    for (wchar_t ch : part) {
        if (ch < L'0' || ch > L'9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(ch - L'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the part is.
        if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

runtime_version parse_version(std::wstring_view text) {
    runtime_version version{};
    for (std::size_t i = 0; i < version.size(); ++i) {
        const std::size_t dot = text.find(L'.');
        // Without a dot, substr takes the rest; parts after the fourth are ignored.
        version[i] = parse_part(text.substr(0, dot));
        if (dot == std::wstring_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return version;
}

std::wstring version_text_of(std::wstring_view folder) {
    const std::size_t slash = folder.rfind(L'\\');
    if (slash == std::wstring_view::npos) return {};
    return std::wstring(folder.substr(slash + 1));
}

bool runtime_folder_accepted(std::wstring_view folder) {
    // A folder ending in \120.0.2210.91 gives build 2210 and passes; one with a trailing backslash
    // gives no version text, hence build 0, and fails.
    return parse_version(version_text_of(folder))[2] >= minimum_runtime_build;
}

std::wstring client_library_path(std::wstring_view folder) {
    std::wstring path(folder);
    if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
    path += L"EBWebView\\";
    path += L"x64";
    path += L"\\EmbeddedBrowserWebView.dll";
    return path;
}

} // namespace webview::detail
