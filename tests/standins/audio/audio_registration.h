// The stand-in audio device enumerator as the prefix's COM server of
// CLSID_MMDeviceEnumerator while the owner lives; Wine's own values come back
// afterwards. Every process of the prefix gets it meanwhile: the prefix is the
// test's own while it runs (its Wine slot).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace standin_audio {

inline constexpr wchar_t kEnumeratorServer[] =
    L"Software\\Classes\\CLSID\\{BCDE0395-E52F-467C-8E3D-C4579291692E}\\InprocServer32";

class Registration {
  public:
    explicit Registration(const std::wstring& dll) {
        old_server_ = read(nullptr);
        old_model_ = read(L"ThreadingModel");
        // "Both": the capture thread is in the multithreaded apartment.
        ok_ = !dll.empty() && set(nullptr, dll) && set(L"ThreadingModel", L"Both");
    }
    ~Registration() {
        restore(nullptr, old_server_);
        restore(L"ThreadingModel", old_model_);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    bool ready() const { return ok_; }

  private:
    static std::optional<std::wstring> read(const wchar_t* name) {
        wchar_t value[MAX_PATH] = {};
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, kEnumeratorServer, name, RRF_RT_REG_SZ, nullptr, value,
                         &size) != ERROR_SUCCESS)
            return std::nullopt;
        return std::wstring(value);
    }
    static bool set(const wchar_t* name, const std::wstring& value) {
        return RegSetKeyValueW(HKEY_LOCAL_MACHINE, kEnumeratorServer, name, REG_SZ, value.c_str(),
                               DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    static void restore(const wchar_t* name, const std::optional<std::wstring>& value) {
        if (value)
            set(name, *value);
        else
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kEnumeratorServer, name);
    }
    std::optional<std::wstring> old_server_, old_model_;
    bool ok_ = false;
};

} // namespace standin_audio
