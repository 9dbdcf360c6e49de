// The dialogs area: native script dialogs for the pages of every browser
// (WebView2's own are switched off), the DLG command's message boxes, prompt
// and file pickers, and the unattended answerer tests arm with
// ZELKOR_TEST_AUTODLG. Dialogs run on the UI thread; the answerer is a thread
// of its own that only finds boxes and posts to them.
#pragma once

#include <windows.h>

#include <string>

#include "common/com_ptr.h"
#include "host/context.h"
#include "webview/detail/backends/webview2_abi.h"

namespace zelkor::dialogs {

// ScriptDialogOpening of one browser: alert, confirm, prompt and the
// leave-page question, owned by the window it serves.
class JsDialogHandler final
    : public zelkor::com_object<JsDialogHandler, ICoreWebView2ScriptDialogOpeningEventHandler> {
  public:
    explicit JsDialogHandler(std::string window_id) : window_id_(std::move(window_id)) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2ScriptDialogOpeningEventArgs* args) override;

  private:
    std::string window_id_;
};

void install(host::Context& context);

} // namespace zelkor::dialogs
