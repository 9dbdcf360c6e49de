// A network share for tests under Wine: Wine resolves \\server\share\... through
// the prefix's dosdevices\unc\<server>\<share>, so a folder made there is a real
// share to every program of the prefix (GetFileAttributesExW, file streams).
// The server name carries the process id, so programs running side by side
// never share one; the destructor removes the files and both folders.
//
//     UncShare share("nas", "music");
//     ASSERT_TRUE(share.ready()) << share.problem();
//     share.write(L"a b.mp3", bytes);   // \\nas-<pid>\music\a b.mp3
#pragma once

#include <windows.h>

#include <string>

#include "peer.h"

namespace peer {

class UncShare {
  public:
    UncShare(const std::string& server, const std::string& share)
        : server_(server + "-" + std::to_string(GetCurrentProcessId())), share_(share) {
        const std::wstring prefix = path_from_env("WINEPREFIX");
        if (prefix.empty()) {
            problem_ = "WINEPREFIX is not set: no prefix to make the share in";
            return;
        }
        const std::wstring unc = prefix + L"\\dosdevices\\unc";
        server_folder_ = unc + L"\\" + widen(server_);
        folder_ = server_folder_ + L"\\" + widen(share_);
        for (const std::wstring& dir : {unc, server_folder_, folder_}) {
            if (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                problem_ = "cannot create " + narrow(dir);
                return;
            }
        }
    }
    UncShare(const UncShare&) = delete;
    UncShare& operator=(const UncShare&) = delete;
    ~UncShare() {
        if (folder_.empty()) return;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW((folder_ + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder_.c_str());
        RemoveDirectoryW(server_folder_.c_str());
    }

    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    // The server as URLs and UNC paths name it ("nas-1234").
    const std::string& server() const { return server_; }
    // "file://<server>/<share>/" + the rest as given (already percent-encoded).
    std::string url(const std::string& rest) const {
        return "file://" + server_ + "/" + share_ + "/" + rest;
    }
    // \\<server>\<share>\<name>
    std::wstring unc_path(const std::wstring& name) const {
        return L"\\\\" + widen(server_) + L"\\" + widen(share_) + L"\\" + name;
    }
    // The same file by its drive path inside the prefix.
    std::wstring drive_path(const std::wstring& name) const { return folder_ + L"\\" + name; }
    bool write(const std::wstring& name, const std::string& bytes) const {
        return write_file(drive_path(name), bytes);
    }

  private:
    std::string server_, share_, problem_;
    std::wstring server_folder_, folder_;
};

} // namespace peer
