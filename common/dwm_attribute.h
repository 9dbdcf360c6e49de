// DwmSetWindowAttribute, found in the system's dwmapi at first use: Wine and
// older systems may lack the library or some attributes, so callers that only
// ask for a look may ignore the result.
#pragma once

#include <windows.h>

namespace zelkor {

// E_NOTIMPL when dwmapi has no such function.
HRESULT set_dwm_attribute(HWND window, DWORD attribute, const void* value, DWORD size) noexcept;

template <class Value> HRESULT set_dwm_attribute(HWND window, DWORD attribute, const Value& value) {
    return set_dwm_attribute(window, attribute, &value, sizeof value);
}

} // namespace zelkor
