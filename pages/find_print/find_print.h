// The find, print and PDF area: FIND, STOPFIND, PDF and PDF@ on the webview
// of the window concerned (PRINT is the bridge's, as it is an evaluation).
// Answers go to the runtime or the waiting page through the bridge's call
// answers. UI thread; the completion handlers run there too.
#pragma once

#include <string>

#include "common/com_ptr.h"
#include "host/context.h"
#include "webview/detail/backends/webview2_abi.h"

namespace zelkor::find_print {

// Completion of the find script; answers the call id it holds.
class FindResultHandler final
    : public zelkor::com_object<FindResultHandler, ICoreWebView2ExecuteScriptCompletedHandler> {
  public:
    explicit FindResultHandler(std::string call_id) : call_id_(std::move(call_id)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR json) override;

  private:
    std::string call_id_;
};

// Completion of PrintToPdf; answers the reply id it holds.
class PdfHandler final
    : public zelkor::com_object<PdfHandler, ICoreWebView2PrintToPdfCompletedHandler> {
  public:
    PdfHandler(std::string reply_id, std::string path)
        : reply_id_(std::move(reply_id)), path_(std::move(path)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, BOOL succeeded) override;

  private:
    std::string reply_id_;
    std::string path_;
};

// Registers the area's command handlers.
void install(host::Context& context);

} // namespace zelkor::find_print
