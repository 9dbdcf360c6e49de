// The child windows the stand-in draws its pages in: the module their classes
// are registered in, and the procedure that binds each window to the object
// passed as its creation parameter (which answers on_message).
#pragma once

#include <windows.h>

namespace standin {

inline HINSTANCE this_module() {
    HINSTANCE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&this_module), &module);
    return module;
}

template <class Owner>
LRESULT CALLBACK bound_widget_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    try {
        if (self) return self->on_message(hwnd, msg, wp, lp);
    } catch (...) {
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace standin
