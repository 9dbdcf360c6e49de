/*
 * Resolves the five runtime functions once, then puts them behind a per-thread apartment check and
 * string ownership helpers. winrt_functions() shares one process-wide table, and
 * winrt_on_ui_thread() hands out that same table after initialising the calling thread. HString
 * and take_hstring() both borrow the table, so it has to outlive them.
 */
#include "common/winrt_runtime.h"

#include <optional>

#include "common/diagnostics.h"
#include "common/system_library.h"
#include "common/utf8.h"

namespace zelkor {
namespace {

WinRtFunctions resolve() noexcept {
    const HMODULE combase = system_library(L"combase.dll");
    WinRtFunctions api;
    api.ro_initialize = proc_address<HRESULT WINAPI(RO_INIT_TYPE)>(combase, "RoInitialize");
    api.get_activation_factory =
        proc_address<HRESULT WINAPI(HSTRING, REFIID, void**)>(combase, "RoGetActivationFactory");
    api.create_string =
        proc_address<HRESULT WINAPI(PCNZWCH, UINT32, HSTRING*)>(combase, "WindowsCreateString");
    api.delete_string = proc_address<HRESULT WINAPI(HSTRING)>(combase, "WindowsDeleteString");
    api.string_buffer =
        proc_address<PCWSTR WINAPI(HSTRING, UINT32*)>(combase, "WindowsGetStringRawBuffer");
    return api;
}

} // namespace

const WinRtFunctions* winrt_functions() noexcept {
    static const WinRtFunctions api = resolve();
    // All or nothing: a caller holding a non-null table can call any member without testing it.
    static const bool complete = api.ro_initialize && api.get_activation_factory &&
                                 api.create_string && api.delete_string && api.string_buffer;
    return complete ? &api : nullptr;
}

const WinRtFunctions* winrt_on_ui_thread() noexcept {
    const WinRtFunctions* api = winrt_functions();
    if (!api) return nullptr;
    thread_local std::optional<bool> initialised;
    // A refusal is remembered too, so later calls on this thread return null without trying again.
    if (!initialised) {
        const HRESULT hr = api->ro_initialize(RO_INIT_SINGLETHREADED);
        initialised = hr == S_OK || hr == S_FALSE || hr == RPC_E_CHANGED_MODE;
        if (!*initialised) check_hr(hr, "RoInitialize");
    }
    return *initialised ? api : nullptr;
}

HString::HString(const WinRtFunctions& api, std::wstring_view text) noexcept : api_(api) {
    // Success is kept apart from the handle because an empty text yields a null HSTRING together
    // with S_OK.
    ok_ = SUCCEEDED(api_.create_string(text.data(), static_cast<UINT32>(text.size()), &value_));
}

HString::~HString() {
    if (ok_) api_.delete_string(value_);
}

std::string take_hstring(const WinRtFunctions& api, HSTRING value) {
    UINT32 length = 0;
    const PCWSTR buffer = api.string_buffer(value, &length);
    std::string text = buffer ? to_utf8(std::wstring_view(buffer, length)) : std::string();
    // The buffer belongs to the string, so its text must be converted before this call.
    api.delete_string(value);
    return text;
}

} // namespace zelkor
