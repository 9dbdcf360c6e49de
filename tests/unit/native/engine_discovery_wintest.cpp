// Runtime discovery against the real registry, in keys of the test's own:
// HKLM and HKCU are overridden for this process so that no registration of
// the prefix (or of another test) shows through.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "peer.h"
#include "webview/api.h"
#include "webview/detail/backends/runtime_discovery.h"

namespace webview::detail {
namespace {

constexpr wchar_t kClientState[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

class ScratchRegistry {
  public:
    ScratchRegistry() {
        root_ = L"Software\\ZelkorEngineTest\\" + std::to_wstring(GetCurrentProcessId());
        // Ids come back from run to run: a run that died keeps no say in this one.
        RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
        machine_ = create(root_ + L"\\machine");
        user_ = create(root_ + L"\\user");
        overridden_ = machine_ && user_ &&
                      RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_) == ERROR_SUCCESS &&
                      RegOverridePredefKey(HKEY_CURRENT_USER, user_) == ERROR_SUCCESS;
    }
    ~ScratchRegistry() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (machine_) RegCloseKey(machine_);
        if (user_) RegCloseKey(user_);
        RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    }
    bool ready() const { return overridden_; }

    // Registers a runtime folder in the machine-wide or the per-user place.
    bool set(bool machine, const std::wstring& folder) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kClientState, 0,
                            nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return false;
        const auto bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
        const bool ok =
            RegSetValueExW(key, L"EBWebView", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(folder.c_str()), bytes) == ERROR_SUCCESS;
        RegCloseKey(key);
        return ok;
    }

  private:
    static HKEY create(const std::wstring& path) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return nullptr;
        return key;
    }
    std::wstring root_;
    HKEY machine_ = nullptr;
    HKEY user_ = nullptr;
    bool overridden_ = false;
};

const std::wstring kClientDll = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

TEST(EngineDiscovery, RegistrySearchOrderAndVersions) {
    struct Row {
        const char* what;
        std::optional<std::wstring> machine, user;
        std::optional<std::wstring> library;
    };
    const Row rows[] = {
        {"nothing registered", std::nullopt, std::nullopt, std::nullopt},
        {"per-user only", std::nullopt, L"C:\\u\\120.0.2210.91",
         L"C:\\u\\120.0.2210.91" + kClientDll},
        {"machine wins", L"C:\\m\\121.0.1150.2", L"C:\\u\\120.0.2210.91",
         L"C:\\m\\121.0.1150.2" + kClientDll},
        {"old machine build falls back to user", L"C:\\m\\89.0.1149.0", L"C:\\u\\120.0.2210.91",
         L"C:\\u\\120.0.2210.91" + kClientDll},
        {"no backslash, no version", L"120.0.2210.91", std::nullopt, std::nullopt},
        {"empty value", L"", std::nullopt, std::nullopt},
    };
    for (const auto& r : rows) {
        ScratchRegistry registry;
        ASSERT_TRUE(registry.ready()) << "could not override HKLM/HKCU";
        if (r.machine) {
            ASSERT_TRUE(registry.set(true, *r.machine));
        }
        if (r.user) {
            ASSERT_TRUE(registry.set(false, *r.user));
        }
        const runtime_client client = find_runtime_client();
        EXPECT_EQ(client.found, r.library.has_value()) << r.what;
        if (r.library) {
            EXPECT_EQ(client.library_path, *r.library) << r.what;
            EXPECT_EQ(client.runtime_kind, 0) << r.what;
        }
        EXPECT_EQ(runtime_installed(nullptr), r.library.has_value()) << r.what;
    }
}

TEST(EngineDiscovery, NoRuntimeFailsCreationBeforeAnyWindow) {
    ScratchRegistry registry;
    ASSERT_TRUE(registry.ready());
    engine* e = reinterpret_cast<engine*>(1);
    EXPECT_EQ(create_engine(false, nullptr, &e), status_missing_dependency);
    EXPECT_EQ(last_error_message(), "WebView2 is unavailable");
    EXPECT_EQ(e, nullptr);
    // Other test programs on the same desktop may have engine windows of their own.
    int own_windows = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM count) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(hwnd, name, 32);
            if (lstrcmpW(name, L"webview") == 0) ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&own_windows));
    EXPECT_EQ(own_windows, 0);
    EXPECT_EQ(engine_base::open_window_count(), 0);
}

TEST(EngineDiscovery, RegisteredFolderWithoutClientLibraryFailsAttempts) {
    ScratchRegistry registry;
    ASSERT_TRUE(registry.ready());
    ASSERT_TRUE(registry.set(false, L"C:\\zelkor-missing\\120.0.2210.91"));
    // A library that is not there is a failed attempt, not a creation under way.
    const HRESULT hr = start_environment(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    ScratchRegistry empty;
    ASSERT_TRUE(empty.ready());
    EXPECT_EQ(start_environment(nullptr, nullptr, nullptr, nullptr, nullptr),
              static_cast<HRESULT>(0xFFFFFFFF));
}

// A library that cannot create is kept loaded only when it says it must not
// be unloaded (S_FALSE); S_OK allows freeing it.
TEST(EngineDiscovery, LibraryWithoutTheCreationExportIsFreedUnlessItMustStay) {
    const struct {
        const char* answer;
        bool stays_loaded;
    } cases[] = {{"S_FALSE", true}, {"S_OK", false}};
    for (const auto& c : cases) {
        // A folder of its own per case: a library kept loaded stays so for the process.
        const std::wstring folder = peer::scratch_folder("discovery-unload") + L"122.0.2365.9";
        const std::wstring library = folder + kClientDll;
        ASSERT_EQ(SHCreateDirectoryExW(nullptr, (folder + L"\\EBWebView\\x64").c_str(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_TRUE(CopyFileW(L"" ZELKOR_TEST_UNLOAD_LIBRARY, library.c_str(), FALSE));
        ScratchRegistry registry;
        ASSERT_TRUE(registry.ready());
        ASSERT_TRUE(registry.set(false, folder));
        SetEnvironmentVariableA("ZELKOR_FIXTURE_UNLOAD_ANSWER", c.answer);
        EXPECT_EQ(start_environment(nullptr, nullptr, nullptr, nullptr, nullptr),
                  missing_creation_export)
            << c.answer;
        EXPECT_EQ(GetModuleHandleW(library.c_str()) != nullptr, c.stays_loaded)
            << "DllCanUnloadNow answered " << c.answer;
    }
    SetEnvironmentVariableA("ZELKOR_FIXTURE_UNLOAD_ANSWER", nullptr);
}

TEST(EngineDiscovery, EnvironmentOptions) {
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", nullptr);
    EXPECT_EQ(environment_options(), nullptr);
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--lang=fr --x");
    ICoreWebView2EnvironmentOptions* options = environment_options();
    ASSERT_NE(options, nullptr);
    LPWSTR text = nullptr;
    ASSERT_EQ(options->get_AdditionalBrowserArguments(&text), S_OK);
    EXPECT_STREQ(text, L"--lang=fr --x");
    CoTaskMemFree(text);
    ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&text), S_OK);
    EXPECT_STREQ(text, L"89.0.774.44");
    CoTaskMemFree(text);
    BOOL sso = TRUE;
    EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso), S_OK);
    EXPECT_EQ(sso, FALSE);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(options->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(
        options->QueryInterface(IID_ICoreWebView2Environment, reinterpret_cast<void**>(&unknown)),
        E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(options->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
                            std::wstring(2047, L'a').c_str());
    EXPECT_EQ(environment_options(), nullptr);
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", nullptr);
}

} // namespace
} // namespace webview::detail
