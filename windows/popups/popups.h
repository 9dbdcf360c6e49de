// Popups on Win32: NewWindowHandler on every browser (main, secondary, popup),
// the hidden "ZelkorSecondary" popup windows it builds under the policy
// "window", PopupTitleHandler and PopupCloseHandler (a page's window.close())
// on popup browsers, the 400 ms thread timers, the
// shell launches and the POPUPR command. UI thread only.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::popups {

// The popups area: subscribes the handlers to every browser and registers POPUPR.
std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::popups
