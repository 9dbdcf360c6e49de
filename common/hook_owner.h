// The owner of a windows hook (SetWindowsHookExW): unhooked when it goes.
#pragma once

#include <windows.h>

#include <type_traits>

#include "common/unique_resource.h"

namespace zelkor {

struct HookTraits {
    static HHOOK invalid() noexcept { return nullptr; }
    static void close(HHOOK hook) noexcept { UnhookWindowsHookEx(hook); }
};
using UniqueHook = UniqueResource<HookTraits>;
static_assert(!std::is_copy_constructible_v<UniqueHook>);

} // namespace zelkor
