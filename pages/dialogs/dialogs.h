// The dialogs area: native script dialogs for the pages of every browser
// (WebView2's own are switched off), the DLG command's message boxes, prompt
// and file pickers, and the unattended answerer tests arm with
// ZELKOR_TEST_AUTODLG. Dialogs run on the UI thread; the answerer is a thread
// of its own that only finds boxes and posts to them.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::dialogs {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::dialogs
