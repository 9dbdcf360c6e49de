#include "webview/detail/backends/runtime_discovery.h"

#include <shlobj.h>

#include <atomic>
#include <type_traits>
#include <vector>

#include "common/diagnostics.h"
#include "common/win_handles.h"
#include "common/env_settings_win.h"
#include "webview/detail/backends/runtime_version.h"
#include "webview/detail/win32_support.h"
#include "common/diagnostics.h"
#include "common/utf8.h"

namespace webview::detail {

namespace {

constexpr wchar_t client_state_key[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Creation of environments, once started, keeps the client library in use for
// as long as the process lives; unloading it under live objects would crash.
HMODULE client_library = nullptr;

// Fresh CoTaskMemAlloc copy, as the runtime frees what it is given.
HRESULT task_copy(const std::wstring& text, LPWSTR* out) {
    if (out == nullptr) return E_POINTER;
    // The terminating NUL is counted in: L"ab" takes (2 + 1) * 2 = 6 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*out == nullptr) return E_OUTOFMEMORY;
    CopyMemory(*out, text.c_str(), bytes);
    return S_OK;
}

// Said once per process: every later attempt would only repeat it.
void report_missing_export(const std::wstring& library) {
    static std::atomic<bool> said{false};
    // exchange returns the earlier value, so the first caller gets false and prints, even when two
    // threads arrive together.
    if (said.exchange(true)) return;
    zelkor::write_stderr("launcher: the WebView2 client library " + zelkor::to_utf8(library) +
                         " has no CreateWebViewEnvironmentWithOptionsInternal export; the "
                         "runtime is damaged or not a WebView2 runtime\n");
}

} // namespace

reg_key::reg_key(HKEY root, const wchar_t* path, REGSAM access) noexcept
    : key_(zelkor::open_registry_key(root, path, access)) {}

// Reads in two calls, one for the size and one for the data. A key that did not open, a missing
// value, and a value that outgrew the buffer between the calls all come back as empty text.
std::wstring reg_key::query_string(const wchar_t* name) const {
    if (!key_) return {};
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key_.get(), name, nullptr, nullptr, nullptr, &bytes);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return {};
    // One unit more than the size reported: the six bytes of L"ab" with its NUL give 6 / 2 + 1 = 4
    // units. The division drops an odd last byte, and the extra unit makes up for it.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD type = 0;
    bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key_.get(), name, nullptr, &type,
                              reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (status != ERROR_SUCCESS) return {};
    std::wstring text(buffer.data(), bytes / sizeof(wchar_t));
    // Registry strings may be stored with no NUL, one or several, so the byte count alone does not
    // tell where the text ends.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

// Takes the first root whose folder is accepted. A missing key, an unreadable value or too old a
// build moves on to the next root instead of ending the search; an unreadable value is an empty
// folder, whose build parses as 0.
runtime_client find_runtime_client() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        // The 32-bit view is asked for by name, as a 64-bit process would otherwise look in the
        // 64-bit one and miss the machine-wide entry.
        const reg_key key(root, client_state_key, KEY_READ | KEY_WOW64_32KEY);
        if (!key.is_open()) continue;
        const std::wstring folder = key.query_string(L"EBWebView");
        if (!runtime_folder_accepted(folder)) continue;
        runtime_client client;
        client.found = true;
        client.version = version_text_of(folder);
        client.library_path = client_library_path(folder);
        return client;
    }
    return {};
}

// The loader's answer is final when it has the version export: a failure or an empty version there
// gives false, with no second look in the registry.
bool runtime_installed(HMODULE loader) {
    if (loader) {
        if (auto get_version = proc_address<
                std::remove_pointer_t<PFN_GetAvailableCoreWebView2BrowserVersionString>>(
                loader, "GetAvailableCoreWebView2BrowserVersionString")) {
            LPWSTR version = nullptr;
            const HRESULT hr = get_version(nullptr, &version);
            const bool ok = SUCCEEDED(hr) && version != nullptr && version[0] != L'\0';
            // The string belongs to the caller, so `ok` is worked out before it is freed.
            if (version) CoTaskMemFree(version);
            return ok;
        }
    }
    return find_runtime_client().found;
}

HRESULT start_environment(HMODULE loader, const wchar_t* browser_folder,
                          const wchar_t* user_data_folder, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (loader) {
        if (auto create =
                proc_address<std::remove_pointer_t<PFN_CreateCoreWebView2EnvironmentWithOptions>>(
                    loader, "CreateCoreWebView2EnvironmentWithOptions"))
            return create(browser_folder, user_data_folder, options, handler);
    }
    const runtime_client client = find_runtime_client();
    if (!client.found) return static_cast<HRESULT>(0xFFFFFFFF);

    zelkor::UniqueModule library(LoadLibraryW(client.library_path.c_str()));
    // A client library that cannot be loaded, or cannot create, is a failed
    // attempt: reporting success here would leave creation waiting for ever.
    if (!library) {
        const DWORD error = GetLastError();
        return HRESULT_FROM_WIN32(error ? error : ERROR_MOD_NOT_FOUND);
    }
    auto create =
        proc_address<std::remove_pointer_t<PFN_CreateWebViewEnvironmentWithOptionsInternal>>(
            library.get(), "CreateWebViewEnvironmentWithOptionsInternal");
    if (!create) {
        auto can_unload = proc_address<std::remove_pointer_t<PFN_DllCanUnloadNow>>(
            library.get(), "DllCanUnloadNow");
        // S_FALSE: the library still has objects in use and must stay loaded.
        if (can_unload && can_unload() != S_OK) library.release();
        report_missing_export(client.library_path);
        return missing_creation_export;
    }
    const HRESULT hr = create(1, client.runtime_kind, user_data_folder, options, handler);
    if (client_library == nullptr) client_library = library.release();
    return hr;
}

// Hands out the pointer without AddRef, which does nothing for this object. Interfaces other than
// the two named are refused with a null pointer, as COM requires.
HRESULT STDMETHODCALLTYPE zelkor_env_options::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
        *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE zelkor_env_options::get_AdditionalBrowserArguments(LPWSTR* value) {
    return task_copy(additional_arguments, value);
}

HRESULT STDMETHODCALLTYPE zelkor_env_options::get_Language(LPWSTR* value) {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE zelkor_env_options::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
    return task_copy(target_browser_version, value);
}

HRESULT STDMETHODCALLTYPE
zelkor_env_options::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
    if (allow == nullptr) return E_POINTER;
    *allow = FALSE;
    return S_OK;
}

// Refills the one shared object on each successful call. The null result, for an unset or possibly
// cut value, travels through start_creation as "no options".
ICoreWebView2EnvironmentOptions* environment_options() {
    static zelkor_env_options* options = new zelkor_env_options();
    const auto arguments = zelkor::read_setting_wide(zelkor::EnvId::browser_arguments);
    // 2047 units fill the read buffer: the value may have been cut.
    if (!arguments || arguments->size() >= 2047) return nullptr;
    options->additional_arguments = *arguments;
    return options;
}

// A folder that cannot be created is logged and still returned. Only an unset or empty setting
// gives nothing, which sends shared_data_folder on to app_data_folder.
std::optional<std::wstring> chosen_data_folder() {
    auto folder = zelkor::read_setting_wide(zelkor::EnvId::webview2_data);
    if (!folder || folder->empty()) return std::nullopt;
    const int created = SHCreateDirectoryExW(nullptr, folder->c_str(), nullptr);
    if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS && created != ERROR_FILE_EXISTS)
        zelkor::log_win32_failure(static_cast<std::uint32_t>(created),
                                  "creating the WebView2 data folder");
    return folder;
}

std::optional<std::wstring> app_data_folder() {
    wchar_t appdata[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appdata))) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path, length);
    const std::size_t slash = full.find_last_of(L"\\/");
    // For C:\Tools\app.exe the last separator is at index 8, so the result ends in \app.exe,
    // extension included. The folder is not created here.
    return std::wstring(appdata) + L"\\" +
           (slash == std::wstring::npos ? full : full.substr(slash + 1));
}

} // namespace webview::detail
