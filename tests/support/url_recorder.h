// "Opened in the default browser", observable: Wine opens URLs with
// winebrowser, which runs the Unix programs named in the value "Browsers" of
// HKCU\Software\Wine\WineBrowser. While a recorder lives, that value names
// record_url.sh with a log of the test's own, so every URL the launcher hands
// to the shell becomes one line there; no browser or network is involved.
// The value is shared by the whole prefix, which is the test's own while it
// runs (its Wine slot).
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "peer.h"

namespace peer {

class UrlRecorder {
  public:
    explicit UrlRecorder(const std::string& label)
        : log_(scratch_folder(label) + L"opened-urls.log") {
        const std::string script = unix_path(path_from_env("ZELKOR_TEST_URL_RECORDER"));
        const std::string log = unix_path(log_);
        const std::wstring value = widen("/bin/sh " + script + " " + log);
        ok_ = !script.empty() && !log.empty() &&
              RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Browsers", REG_SZ, value.c_str(),
                              DWORD((value.size() + 1) * sizeof(wchar_t))) == 0;
    }
    ~UrlRecorder() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"Browsers"); }
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    // False when the recorder could not be put in place (the test cannot see
    // what was opened).
    bool ready() const { return ok_; }

    // Every URL opened so far, in the order winebrowser started.
    std::vector<std::string> urls() const {
        std::vector<std::string> lines;
        std::string text = read_file(log_);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    bool opened(const std::string& url) const {
        const auto all = urls();
        return std::find(all.begin(), all.end(), url) != all.end();
    }
    // Waits until `url` was opened. Each URL starts two Wine processes
    // (winebrowser, then the recorder) on a machine that may be busy, so the
    // wait is twice the usual patience.
    bool wait_for(const std::string& url, Duration limit = 2 * kPatience) const {
        return wait_until([&] { return opened(url); }, limit);
    }

  private:
    static constexpr wchar_t kKey[] = L"Software\\Wine\\WineBrowser";

    // The Unix form of a Windows path, through Wine's own kernel32 export.
    static std::string unix_path(const std::wstring& path) {
        using ToUnix = char* CDECL(LPCWSTR);
        auto* to_unix = reinterpret_cast<ToUnix*>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (path.empty() || !to_unix) return {};
        char* unix_name = to_unix(path.c_str());
        if (!unix_name) return {};
        std::string result = unix_name;
        HeapFree(GetProcessHeap(), 0, unix_name);
        return result;
    }

    std::wstring log_;
    bool ok_ = false;
};

} // namespace peer
