// Owners for what the shell, the credential store, COM's task allocator and
// the resource updater hand out, all from UniqueResource.
#pragma once

#include <windows.h>
#include <shlobj.h>
#include <wincred.h>

#include "common/unique_resource.h"

namespace zelkor {

// An item id list the shell allocated (ILCreateFromPathW and friends).
struct ItemListTraits {
    static PIDLIST_ABSOLUTE invalid() noexcept { return nullptr; }
    static void close(PIDLIST_ABSOLUTE items) noexcept { ILFree(items); }
};
using UniqueItemList = UniqueResource<ItemListTraits>;

// A credential CredReadW returned.
struct CredentialTraits {
    static PCREDENTIALW invalid() noexcept { return nullptr; }
    static void close(PCREDENTIALW credential) noexcept { CredFree(credential); }
};
using UniqueCredential = UniqueResource<CredentialTraits>;

// A block of COM's task allocator that a call handed to its caller.
template <class T> struct CoTaskMemTraits {
    static T* invalid() noexcept { return nullptr; }
    static void close(T* block) noexcept { CoTaskMemFree(block); }
};
template <class T> using UniqueCoTaskMem = UniqueResource<CoTaskMemTraits<T>>;

// An open resource update: discarded unless committed with
// `EndUpdateResourceW(update.release(), FALSE)`.
struct ResourceUpdateTraits {
    static HANDLE invalid() noexcept { return nullptr; }
    static void close(HANDLE update) noexcept { EndUpdateResourceW(update, TRUE); }
};
using UniqueResourceUpdate = UniqueResource<ResourceUpdateTraits>;

static_assert(!std::is_copy_constructible_v<UniqueItemList>);
static_assert(!std::is_copy_constructible_v<UniqueCredential>);
static_assert(!std::is_copy_constructible_v<UniqueCoTaskMem<void>>);
static_assert(!std::is_copy_constructible_v<UniqueResourceUpdate>);

} // namespace zelkor
