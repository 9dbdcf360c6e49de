/*
 * Forwards to DwmSetWindowAttribute through a pointer looked up once and kept for the process, so
 * a lookup that found nothing is not repeated.
 */
#include "common/dwm_attribute.h"

#include "common/system_library.h"

namespace zelkor {

HRESULT set_dwm_attribute(HWND window, DWORD attribute, const void* value, DWORD size) noexcept {
    using SetAttributeFn = HRESULT WINAPI(HWND, DWORD, LPCVOID, DWORD);
    static auto* const set_attribute =
        system_export<SetAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    return set_attribute ? set_attribute(window, attribute, value, size) : E_NOTIMPL;
}

} // namespace zelkor
