// The page context menu: one menu the runtime describes (CTXBEGIN ... CTXEND)
// that replaces the browser's own right-click menu in every window, CTXCLEAR
// to give the browser's menu back, and CTXSUPPRESS to show no menu at all.
// Blocks are read on the pipe reader thread; the menu, the CtxHandler on
// every webview and the suppress setting live on the UI thread.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::context_menus {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::context_menus
