// The Windows Runtime as the areas reach it: combase.dll and its five
// functions, looked up once for the process (the executable imports none of
// them, so a system without them still starts), the UI thread's apartment, and
// an owner for the strings the runtime takes and hands out. Any thread, except
// where a function says otherwise.
#pragma once

#include <windows.h>
#include <hstring.h>
#include <roapi.h>
#include <winstring.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/com_ptr.h"

namespace zelkor {

struct WinRtFunctions {
    decltype(&::RoInitialize) ro_initialize = nullptr;
    decltype(&::RoGetActivationFactory) get_activation_factory = nullptr;
    decltype(&::WindowsCreateString) create_string = nullptr;
    decltype(&::WindowsDeleteString) delete_string = nullptr;
    decltype(&::WindowsGetStringRawBuffer) string_buffer = nullptr;
};

// Null unless all five resolved.
const WinRtFunctions* winrt_functions() noexcept;

// UI thread: the functions once the calling thread is in a single-threaded
// apartment of the runtime (RoInitialize answered S_OK or S_FALSE, or the
// thread already had an apartment of the other kind, which serves as well);
// null when the runtime is missing or refused. Asked once per thread: the
// answer holds for the thread's life.
const WinRtFunctions* winrt_on_ui_thread() noexcept;

// A runtime string the holder deletes; empty when creation failed.
class HString {
  public:
    HString(const WinRtFunctions& api, std::wstring_view text) noexcept;
    ~HString();
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;

    explicit operator bool() const noexcept { return ok_; }
    HSTRING get() const noexcept { return value_; }

  private:
    const WinRtFunctions& api_;
    HSTRING value_ = nullptr;
    bool ok_ = false;
};

// Takes a string the runtime handed out: its text as UTF-8, then deletes it.
std::string take_hstring(const WinRtFunctions& api, HSTRING value);

// The class's factory, asked for interface I; null on any failure.
template <typename I>
com_ptr<I> activation_factory(const WinRtFunctions& api, const wchar_t* class_name) {
    com_ptr<I> factory;
    const HString name(api, class_name);
    if (!name) return factory;
    if (FAILED(api.get_activation_factory(name.get(), __uuidof(I),
                                          reinterpret_cast<void**>(factory.put()))))
        factory.reset();
    return factory;
}

} // namespace zelkor
