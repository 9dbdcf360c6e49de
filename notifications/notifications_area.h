// The notifications area: NOTIFY shows a toast through the Windows Runtime,
// or, when that is missing or fails, a balloon on the tray icon. The command
// runs on the UI thread; toast activations arrive on a runtime thread.
#pragma once

#include "host/context.h"

namespace zelkor::notifications {

void install(host::Context& context);

} // namespace zelkor::notifications
