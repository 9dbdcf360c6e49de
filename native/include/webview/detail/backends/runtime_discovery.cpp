#include "webview/detail/backends/runtime_discovery.h"

#include <type_traits>
#include <vector>

#include "webview/detail/backends/runtime_version.h"
#include "webview/detail/win32_support.h"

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
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*out == nullptr) return E_OUTOFMEMORY;
    CopyMemory(*out, text.c_str(), bytes);
    return S_OK;
}

} // namespace

reg_key::reg_key(HKEY root, const wchar_t* path, REGSAM access) noexcept {
    if (RegOpenKeyExW(root, path, 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
}

reg_key::~reg_key() {
    if (key_) RegCloseKey(key_);
}

std::wstring reg_key::query_string(const wchar_t* name) const {
    if (!key_) return {};
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key_, name, nullptr, nullptr, nullptr, &bytes);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return {};
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD type = 0;
    bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                              &bytes);
    if (status != ERROR_SUCCESS) return {};
    std::wstring text(buffer.data(), bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

runtime_client find_runtime_client() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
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

bool runtime_installed(HMODULE loader) {
    if (loader) {
        if (auto get_version = proc_address<
                std::remove_pointer_t<PFN_GetAvailableCoreWebView2BrowserVersionString>>(
                loader, "GetAvailableCoreWebView2BrowserVersionString")) {
            LPWSTR version = nullptr;
            const HRESULT hr = get_version(nullptr, &version);
            const bool ok = SUCCEEDED(hr) && version != nullptr && version[0] != L'\0';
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

    HMODULE library = LoadLibraryW(client.library_path.c_str());
    // A client library that cannot be loaded, or cannot create, is a failed
    // attempt: reporting success here would leave creation waiting for ever.
    if (!library) return HRESULT_FROM_WIN32(GetLastError());
    auto create =
        proc_address<std::remove_pointer_t<PFN_CreateWebViewEnvironmentWithOptionsInternal>>(
            library, "CreateWebViewEnvironmentWithOptionsInternal");
    if (!create) {
        auto can_unload =
            proc_address<std::remove_pointer_t<PFN_DllCanUnloadNow>>(library, "DllCanUnloadNow");
        if (!(can_unload && can_unload() == S_OK)) FreeLibrary(library);
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    const HRESULT hr = create(true, client.runtime_kind, user_data_folder, options, handler);
    if (client_library == nullptr) {
        client_library = library;
    } else {
        FreeLibrary(library);
    }
    return hr;
}

namespace {

class zelkor_env_options final : public ICoreWebView2EnvironmentOptions {
  public:
    std::wstring additional_arguments;

    // One object for the whole process, never freed.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
            *out = static_cast<ICoreWebView2EnvironmentOptions*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return task_copy(additional_arguments, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
        if (value == nullptr) return E_POINTER;
        *value = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return task_copy(L"89.0.774.44", value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (allow == nullptr) return E_POINTER;
        *allow = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
        return S_OK;
    }
};

} // namespace

ICoreWebView2EnvironmentOptions* environment_options() {
    static zelkor_env_options* options = new zelkor_env_options();
    wchar_t buffer[2048];
    const DWORD length =
        GetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", buffer, 2048);
    if (length == 0 || length >= 2047) return nullptr;
    options->additional_arguments.assign(buffer, length);
    return options;
}

} // namespace webview::detail
