// The owner of a Win32 menu handle, for menu bars, the tray menu and context
// menus alike. A menu attached to a window, or appended to another menu,
// belongs to that owner: release it then.
#pragma once

#include <windows.h>

#include <type_traits>

#include "common/unique_resource.h"

namespace zelkor {

struct MenuTraits {
    static HMENU invalid() noexcept { return nullptr; }
    static void close(HMENU menu) noexcept { DestroyMenu(menu); }
};
using UniqueMenu = UniqueResource<MenuTraits>;
static_assert(!std::is_copy_constructible_v<UniqueMenu>);

} // namespace zelkor
