// Test-side helpers for the WebView2 stand-in runtime: install it into the Wine
// prefix under a runtime version folder, register it where runtime discovery looks,
// and talk to it over its control pipe (report lines in, injected events out).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "peer.h"

namespace peer::standin {

inline constexpr wchar_t kDefaultVersion[] = L"120.0.2210.91";
inline constexpr wchar_t kClientStateKey[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr wchar_t kVersionValue[] = L"EBWebView";

enum class Hive { current_user, local_machine };

// The built stand-in DLL: ZELKOR_TEST_STANDIN, else beside the test's build folder.
std::wstring built_dll();

struct Installation {
    std::wstring version_folder; // what the registry value holds
    std::wstring dll_path;       // <version_folder>\EBWebView\x64\EmbeddedBrowserWebView.dll
};

// Copies the stand-in to <root>\<version>\EBWebView\x64\ (root gets created).
std::optional<Installation> install(const std::wstring& root,
                                    const std::wstring& version = kDefaultVersion);

// Writes or deletes the "EBWebView" value in the 32-bit registry view.
bool register_runtime(const std::wstring& version_folder, Hive where = Hive::current_user);
bool unregister_runtime(Hive where = Hive::current_user);

// Install into a fresh scratch folder and register; nothing when either step fails.
std::optional<Installation> install_and_register(const std::string& label,
                                                 Hive where = Hive::current_user,
                                                 const std::wstring& version = kDefaultVersion);

// Browser mode: the port the browser host listens on, read from the "port" file in
// the folder ZELKOR_TEST_BROWSER_HOST names; nothing when no host runs.
std::optional<std::string> browser_host_port();

using Fields = std::vector<std::optional<std::string>>;

// The test's end of the control pipe. Pass env() to the program that loads the
// stand-in; accept() once it has started creating an environment.
class ControlServer {
  public:
    explicit ControlServer(const std::string& label);
    bool valid() const { return pipe_.valid(); }
    const std::string& name() const { return pipe_.name(); }
    std::pair<std::string, std::string> env() const { return {"ZELKOR_STANDIN_CONTROL", name()}; }

    bool accept(Duration limit = kPatience);
    // The next report line, unescaped into fields ("-" becomes nothing).
    std::optional<Fields> next(Duration limit = kPatience);
    // Reads until a line whose leading fields equal `prefix`; earlier lines are kept
    // in history(). Nothing at the deadline.
    std::optional<Fields> expect(const std::vector<std::string>& prefix,
                                 Duration limit = kPatience);
    // Sends one line; each field is escaped here.
    bool inject(const std::vector<std::string>& raw_fields);
    // Every raw line read so far, for failure messages.
    const std::vector<std::string>& history() const { return history_; }
    std::string history_text() const;

  private:
    PipeServer pipe_;
    std::vector<std::string> history_;
};

} // namespace peer::standin
