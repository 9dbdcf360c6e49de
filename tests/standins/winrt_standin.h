// What the stand-in Windows Runtime classes share: their environment, the
// record file each appends its events to, combase's string functions reached
// as the launcher reaches them, and IInspectable over the COM object template.
#pragma once

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "common/com_ptr.h"
#include "common/system_library.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "services/notifications/notify_text.h"

namespace winrt_standin {

inline std::wstring env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// One TAB-separated line appended to `path`, each field escaped as a typed
// reply is (\\ \n \t \r).
inline void record_to(const std::wstring& path, std::initializer_list<std::string_view> fields) {
    if (path.empty()) return;
    std::string line;
    for (const std::string_view field : fields)
        line += (line.empty() ? "" : "\t") + zelkor::notifications::escape_reply(field);
    line += '\n';
    // One write per line, so a reader never sees half a line; one writer at a
    // time, since appends through separate handles can overwrite each other
    // under Wine when threads race.
    static std::mutex lock;
    const std::lock_guard guard(lock);
    zelkor::UniqueFile file(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// The whole file, "" when it cannot be opened.
inline std::string read_text(const std::wstring& path) {
    std::string text;
    zelkor::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
    return text;
}

// combase's string functions, reached as the launcher reaches them.
struct Strings {
    decltype(&::WindowsCreateString) create = nullptr;
    decltype(&::WindowsGetStringRawBuffer) buffer = nullptr;
};
inline const Strings& strings() {
    static const Strings api = [] {
        const HMODULE combase = LoadLibraryW(L"combase.dll");
        Strings s;
        s.create = zelkor::proc_address<HRESULT WINAPI(PCNZWCH, UINT32, HSTRING*)>(
            combase, "WindowsCreateString");
        s.buffer = zelkor::proc_address<PCWSTR WINAPI(HSTRING, UINT32*)>(
            combase, "WindowsGetStringRawBuffer");
        return s;
    }();
    return api;
}

inline std::string text_of(HSTRING value) {
    UINT32 length = 0;
    const PCWSTR raw = strings().buffer ? strings().buffer(value, &length) : nullptr;
    return raw ? zelkor::to_utf8(std::wstring_view(raw, length)) : std::string();
}

inline HRESULT make_string(std::string_view utf8, HSTRING* out) {
    const std::wstring text = zelkor::to_utf16(utf8);
    if (!strings().create) return E_FAIL;
    return strings().create(text.c_str(), static_cast<UINT32>(text.size()), out);
}

// IInspectable on top of the shared COM object template.
template <typename Derived, typename... Interfaces>
class Inspectable : public zelkor::com_object<Derived, Interfaces...> {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out && IsEqualIID(iid, __uuidof(IInspectable))) {
            *out = static_cast<IInspectable*>(first());
            this->AddRef();
            return S_OK;
        }
        return zelkor::com_object<Derived, Interfaces...>::QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) override {
        if (count) *count = 0;
        if (iids) *iids = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) override {
        if (name) *name = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {
        if (level) *level = BaseTrust;
        return S_OK;
    }

  private:
    template <typename First, typename...> struct FirstOf { using type = First; };
    typename FirstOf<Interfaces...>::type* first() { return static_cast<Derived*>(this); }
};

} // namespace winrt_standin
