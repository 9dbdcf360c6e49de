// What the recording COM servers among the stand-ins share: the record file a
// test names through an environment variable of the launcher, and the class
// factory that makes the server's one kind of object.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <string>

#include "common/com_ptr.h"
#include "common/win_handles.h"

namespace standin {

// Appends `line` and a line feed to the file that `variable` names; nothing when
// it is unset. One write per line, appended, so a reader never sees half a line.
inline void append_record(const wchar_t* variable, const std::string& line) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(variable, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    zelkor::UniqueFile file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Makes `Object`s, or fails every creation with `refusal` when that is a failure.
template <class Object>
class ObjectFactory : public zelkor::com_object<ObjectFactory<Object>, IClassFactory> {
  public:
    explicit ObjectFactory(HRESULT refusal) : refusal_(refusal) {}
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (FAILED(refusal_)) return refusal_;
        auto object = zelkor::make_com<Object>();
        return object->QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(WINBOOL) override { return S_OK; }

  private:
    HRESULT refusal_;
};

// DllGetClassObject's answer for a class it serves.
template <class Object> HRESULT hand_out_factory(REFIID iid, void** out, HRESULT refusal = S_OK) {
    auto factory = zelkor::make_com<ObjectFactory<Object>>(refusal);
    return factory->QueryInterface(iid, out);
}

} // namespace standin
