// The permissions area: PERMCHK and PERMREQ, and the PermissionRequested
// handler of the main window's webview, which lets the app's own start page
// read the clipboard without a prompt. Other windows' webviews get no handler,
// so WebView2 asks the user there. UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::permissions {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::permissions
