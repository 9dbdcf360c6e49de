// Installing, registering and driving the WebView2 stand-in from tests.
#include "standin.h"

#include "tests/standins/line_protocol.h"

namespace peer::standin {
namespace {

// Creates each parent in turn, since CreateDirectoryW makes only the last folder of a path. The
// scan starts at index 3 to step over a drive root such as C:\, so the path must be absolute with
// a drive letter: for C:\a\b it creates C:\a at i = 4 and C:\a\b at i = 6.
bool make_folders(const std::wstring& path) {
    for (std::size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') {
            const std::wstring part = path.substr(0, i);
            // A folder that already exists counts as success, so installing again under the same
            // root works.
            if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        }
    }
    return true;
}

HKEY root_of(Hive where) {
    return where == Hive::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

} // namespace

std::wstring built_dll() {
    std::wstring path = path_from_env("ZELKOR_TEST_STANDIN");
    if (!path.empty()) return path;
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe);
    dir.resize(dir.find_last_of(L'\\'));
    // The + 1 keeps the backslash: C:\b\tests\t.exe becomes C:\b\tests, then C:\b\, to which the
    // standins folder is added.
    dir.resize(dir.find_last_of(L'\\') + 1);
    return dir + L"standins\\EmbeddedBrowserWebView.dll";
}

std::optional<Installation> install(const std::wstring& root, const std::wstring& version) {
    std::wstring base = root;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    Installation out;
    out.version_folder = base + version;
    const std::wstring dll_folder = out.version_folder + L"\\EBWebView\\x64";
    out.dll_path = dll_folder + L"\\EmbeddedBrowserWebView.dll";
    if (!make_folders(dll_folder)) return std::nullopt;
    // FALSE lets the copy replace a DLL left by an earlier install.
    if (!CopyFileW(built_dll().c_str(), out.dll_path.c_str(), FALSE)) return std::nullopt;
    return out;
}

bool register_runtime(const std::wstring& version_folder, Hive where) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root_of(where), kClientStateKey, 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // REG_SZ data is counted in bytes with its terminator: 10 characters give 22 bytes.
    const auto bytes = static_cast<DWORD>((version_folder.size() + 1) * sizeof(wchar_t));
    const LONG rc = RegSetValueExW(key, kVersionValue, 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(version_folder.c_str()), bytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// Removes only the value and leaves the key. A missing key or value counts as success, so cleanup
// may run twice or without a registration.
bool unregister_runtime(Hive where) {
    HKEY key = nullptr;
    const LONG open =
        RegOpenKeyExW(root_of(where), kClientStateKey, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &key);
    if (open == ERROR_FILE_NOT_FOUND) return true;
    if (open != ERROR_SUCCESS) return false;
    const LONG rc = RegDeleteValueW(key, kVersionValue);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

std::optional<Installation> install_and_register(const std::string& label, Hive where,
                                                 const std::wstring& version) {
    auto installed = install(scratch_folder(label) + L"EdgeWebView", version);
    // When only the registration fails, the copied files stay in the scratch folder.
    if (!installed || !register_runtime(installed->version_folder, where)) return std::nullopt;
    return installed;
}

ControlServer::ControlServer(const std::string& label)
    : pipe_(unique_pipe_name("standin-" + label)) {}

bool ControlServer::accept(Duration limit) {
    return pipe_.accept(limit);
}

std::optional<Fields> ControlServer::next(Duration limit) {
    auto line = pipe_.read_line(limit);
    if (!line) return std::nullopt;
    // Recorded before parsing, so history also shows lines that fail to parse.
    history_.push_back(*line);
    auto parsed = ::standin::parse_line(*line);
    // A bad line comes back as a "malformed" report, so an empty result means only that no line
    // was read.
    if (!parsed) return Fields{std::string("malformed"), *line};
    return parsed;
}

std::optional<Fields> ControlServer::expect(const std::vector<std::string>& prefix,
                                            Duration limit) {
    // One deadline covers the whole search: with a 30 s limit, if unmatched lines took 12 s, the
    // next read gets 18 s. Lines skipped here are consumed, and a later expect() cannot match
    // them.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<Duration>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto line = next(left);
        if (!line) return std::nullopt;
        // The length check keeps the loop within the line's fields; an absent field matches no
        // prefix text.
        bool match = line->size() >= prefix.size();
        for (std::size_t i = 0; match && i < prefix.size(); ++i)
            match = (*line)[i] && *(*line)[i] == prefix[i];
        if (match) return line;
    }
}

bool ControlServer::inject(const std::vector<std::string>& raw_fields) {
    std::vector<std::string> escaped;
    // Fields are escaped one by one before joining, so the separators themselves stay unescaped.
    for (const auto& f : raw_fields)
        escaped.push_back(::standin::escape_field(f));
    return pipe_.write_line(::standin::join_fields(escaped));
}

std::string ControlServer::history_text() const {
    std::string out;
    for (const auto& line : history_)
        out += "  " + line + "\n";
    return out;
}

std::optional<std::string> browser_host_port() {
    const std::wstring folder = path_from_env("ZELKOR_TEST_BROWSER_HOST");
    if (folder.empty()) return std::nullopt;
    std::string text = read_file(folder + L"\\port");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // Only digits pass: "9222\r\n" was trimmed to "9222" above, while an empty text or "92a"
    // counts as no host.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return text;
}

} // namespace peer::standin
