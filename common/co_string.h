// Strings the browser runtime hands out through out parameters: allocated with
// CoTaskMemAlloc, the caller's to free. These read one and free it at once.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <optional>
#include <string>

#include "common/utf8.h"

namespace zelkor {

// Runs `call(&text)` and takes the string: its text, or none when the call
// failed or gave no string.
template <class Call> std::optional<std::wstring> take_co_wstring(Call&& call) {
    LPWSTR raw = nullptr;
    const HRESULT hr = call(&raw);
    std::optional<std::wstring> text;
    if (SUCCEEDED(hr) && raw) text = raw;
    if (raw) CoTaskMemFree(raw);
    return text;
}

// `(object->*get)(&text)` taken, for the many plain string getters.
template <class Object, class Owner>
std::optional<std::wstring> read_co_wstring(Object* object,
                                            HRESULT (STDMETHODCALLTYPE Owner::*get)(LPWSTR*)) {
    return take_co_wstring([&](LPWSTR* out) { return (object->*get)(out); });
}

// The same as UTF-8.
template <class Object, class Owner>
std::optional<std::string> read_co_string(Object* object,
                                          HRESULT (STDMETHODCALLTYPE Owner::*get)(LPWSTR*)) {
    const std::optional<std::wstring> text = read_co_wstring(object, get);
    return text ? std::optional<std::string>(to_utf8(*text)) : std::nullopt;
}

} // namespace zelkor
