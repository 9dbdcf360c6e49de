// The menu kit's handle owner: the one in common/, under the kit's names.
#pragma once

#include "common/menu_owners.h"

namespace zelkor::menus {

using zelkor::UniqueMenu;

} // namespace zelkor::menus
