// COM and OLE initialisation of the calling thread as owners: they have no
// handle, so the owner holds a flag that is set only when the initialisation
// succeeded (S_OK or S_FALSE). Every success must be balanced by one
// uninitialisation and no failure may be.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include "common/unique_resource.h"

namespace zelkor {

struct ComInitTraits {
    static bool invalid() noexcept { return false; }
    static void close(bool) noexcept { CoUninitialize(); }
};
struct OleInitTraits {
    static bool invalid() noexcept { return false; }
    static void close(bool) noexcept { OleUninitialize(); }
};

using UniqueComInit = UniqueResource<ComInitTraits>;
using UniqueOleInit = UniqueResource<OleInitTraits>;

static_assert(!std::is_copy_constructible_v<UniqueComInit>);
static_assert(!std::is_copy_assignable_v<UniqueOleInit>);

// `result` gets what CoInitializeEx returned, for callers that tell the
// failures apart.
inline UniqueComInit initialize_com(DWORD model, HRESULT& result) noexcept {
    result = CoInitializeEx(nullptr, model);
    return UniqueComInit(SUCCEEDED(result));
}
inline UniqueOleInit initialize_ole(HRESULT& result) noexcept {
    result = OleInitialize(nullptr);
    return UniqueOleInit(SUCCEEDED(result));
}

} // namespace zelkor
