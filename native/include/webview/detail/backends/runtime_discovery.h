// Finding an installed WebView2 runtime and starting environment creation
// through it, with the environment options object. UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "webview/detail/backends/webview2_abi.h"

namespace webview::detail {

// A registry key that closes itself.
class reg_key {
  public:
    reg_key(HKEY root, const wchar_t* path, REGSAM access) noexcept;
    reg_key(const reg_key&) = delete;
    reg_key& operator=(const reg_key&) = delete;
    ~reg_key();

    bool is_open() const noexcept { return key_ != nullptr; }
    HKEY get() const noexcept { return key_; }
    // The value as text without trailing NULs; empty when it cannot be read.
    std::wstring query_string(const wchar_t* name) const;

  private:
    HKEY key_ = nullptr;
};

struct runtime_client {
    bool found = false;
    std::wstring library_path;
    std::wstring version;
    int runtime_kind = WEBVIEW2_RUNTIME_TYPE_INSTALLED;
};

// Machine-wide registration first, then the user's.
runtime_client find_runtime_client();

// True when a runtime can be reached: through the loader library's version
// query when it has one, else through the registry.
bool runtime_installed(HMODULE loader);

// Starts creating an environment; the result arrives on `handler`.
HRESULT start_environment(HMODULE loader, const wchar_t* browser_folder,
                          const wchar_t* user_data_folder, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The process's options object, or none when no extra browser arguments are set.
ICoreWebView2EnvironmentOptions* environment_options();

} // namespace webview::detail
