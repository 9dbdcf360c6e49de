// What the tests of a stand-in Windows Runtime class need: the class registered
// in the prefix for as long as an owner lives, and the stand-in's record file
// read back as TAB-separated records (fields escaped \\ \n \t \r).
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "peer.h"
#include "wire/wire_text.h"

namespace peer {

inline constexpr wchar_t kRuntimeClassRoot[] =
    L"Software\\Microsoft\\WindowsRuntime\\ActivatableClassId\\";

// Registers the DLL named by the environment variable `dll_variable` for the
// classes given, and removes them again, so every other test of the prefix
// sees plain Wine afterwards.
class RuntimeClasses {
  public:
    RuntimeClasses(const char* dll_variable, std::vector<std::wstring> classes)
        : classes_(std::move(classes)) {
        const std::wstring dll = path_from_env(dll_variable);
        ok_ = !dll.empty() && file_exists(dll);
        for (const std::wstring& name : classes_)
            ok_ = ok_ && RegSetKeyValueW(HKEY_LOCAL_MACHINE, (kRuntimeClassRoot + name).c_str(),
                                         L"DllPath", REG_SZ, dll.c_str(),
                                         DWORD((dll.size() + 1) * sizeof(wchar_t))) == 0;
    }
    ~RuntimeClasses() { remove(classes_); }
    RuntimeClasses(const RuntimeClasses&) = delete;
    RuntimeClasses& operator=(const RuntimeClasses&) = delete;

    bool ready() const { return ok_; }

    static void remove(const std::vector<std::wstring>& classes) {
        for (const std::wstring& name : classes)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kRuntimeClassRoot + name).c_str());
    }

  private:
    std::vector<std::wstring> classes_;
    bool ok_ = false;
};

using Record = std::vector<std::string>;

class RecordFile {
  public:
    explicit RecordFile(std::wstring path) : path_(std::move(path)) {}

    const std::wstring& path() const { return path_; }
    std::string text() const { return read_file(path_); }

    std::vector<Record> records() const {
        std::vector<Record> out;
        const std::string all = text();
        std::size_t start = 0;
        for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
            Record fields;
            for (const std::string& f : zelkor::wire::split_tabs(all.substr(start, end - start)))
                fields.push_back(zelkor::wire::wire_unescape(f));
            out.push_back(std::move(fields));
        }
        return out;
    }
    // Records whose leading fields are `prefix`.
    std::vector<Record> matching(const Record& prefix) const {
        std::vector<Record> out;
        for (Record& r : records())
            if (r.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.begin()))
                out.push_back(std::move(r));
        return out;
    }
    std::optional<Record> wait_record(const Record& prefix) const {
        std::optional<Record> found;
        wait_until([&] {
            const auto lines = matching(prefix);
            if (!lines.empty()) found = lines.front();
            return found.has_value();
        });
        return found;
    }

  private:
    std::wstring path_;
};

} // namespace peer
