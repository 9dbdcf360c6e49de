// The notifications area: NOTIFY shows a toast through the Windows Runtime,
// or, when that is missing or fails, a balloon on the tray icon. The command
// runs on the UI thread; toast activations arrive on a runtime thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"
#include "services/notifications/notify_text.h"

namespace zelkor::notifications {

std::unique_ptr<host::Area> install(host::Context& context);

// The request as a balloon on the tray icon (through the seams' balloon
// event, which the tray serves), added first when it is not there; a click on
// it reports this request's id.
void show_balloon(const host::Seams& seams, const NotifyRequest& request);

} // namespace zelkor::notifications
