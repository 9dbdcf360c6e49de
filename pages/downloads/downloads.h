// The downloads area: every webview's DownloadStarting handler, which takes a
// page's download over from WebView2's own UI, picks its target by the
// ZELKOR_DOWNLOADS policy (automatic, ask with a save dialog, deny) and
// reports its life as DOWNLOAD events through watchers on the download, which
// hold its target until it ends or its window is gone. UI thread only.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::downloads {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::downloads
