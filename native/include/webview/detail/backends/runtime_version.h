// The plain half of finding an installed runtime: reading the registered
// folder's version and deriving the client library's path from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace webview::detail {

// major, minor, build, patch; missing or unreadable parts are 0.
using runtime_version = std::array<std::uint32_t, 4>;

inline constexpr std::uint32_t minimum_runtime_build = 1150;

runtime_version parse_version(std::wstring_view text);

// The last path component of the registered folder ("" without a backslash).
std::wstring version_text_of(std::wstring_view folder);

// True when the folder's version is one we can drive.
bool runtime_folder_accepted(std::wstring_view folder);

// <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll
std::wstring client_library_path(std::wstring_view folder);

} // namespace webview::detail
