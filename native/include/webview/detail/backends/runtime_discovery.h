// Finding an installed WebView2 runtime and starting environment creation
// through it, with the environment options object and the user-data folder
// rules. UI thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "common/win_handles.h"
#include "webview/detail/backends/webview2_abi.h"

namespace webview::detail {

// A registry key that closes itself.
class reg_key {
  public:
    reg_key(HKEY root, const wchar_t* path, REGSAM access) noexcept;
    bool is_open() const noexcept { return static_cast<bool>(key_); }
    HKEY get() const noexcept { return key_.get(); }
    // The value as text without trailing NULs; empty when it cannot be read.
    std::wstring query_string(const wchar_t* name) const;

  private:
    zelkor::UniqueRegKey key_;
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

// What start_environment returns when the client library cannot create
// environments at all (it lacks the creation export): no retry can help.
inline const HRESULT missing_creation_export = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

// Starts creating an environment; the result arrives on `handler`. A client
// library that cannot be loaded or lacks the creation export fails here
// instead of reporting a creation that never completes.
HRESULT start_environment(HMODULE loader, const wchar_t* browser_folder,
                          const wchar_t* user_data_folder, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The options every environment of this process is created with. One object
// for the whole process, never freed, so its reference count does nothing.
class zelkor_env_options final : public ICoreWebView2EnvironmentOptions {
  public:
    std::wstring additional_arguments;

    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
        return S_OK;
    }
};

inline constexpr wchar_t target_browser_version[] = L"89.0.774.44";

// The process's options object, or none when no extra browser arguments are set.
ICoreWebView2EnvironmentOptions* environment_options();

// ZELKOR_WEBVIEW2_DATA when it holds 1 to 259 units, created with its
// parents first; nothing otherwise.
std::optional<std::wstring> chosen_data_folder();
// The roaming application-data folder joined with the executable's file name;
// nothing when that folder cannot be resolved.
std::optional<std::wstring> app_data_folder();

} // namespace webview::detail
