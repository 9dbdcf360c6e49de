// "window-close": WindowCloseRequested, as a page's window.close() raises it.
#include "standin_objects.h"
#include "verbs/verb_table.h"

namespace standin {
namespace {

void raise_window_close(WebviewImpl& webview, const Fields&) {
    const auto hs =
        webview.handlers<ICoreWebView2WindowCloseRequestedEventHandler>("WindowCloseRequested");
    for (auto& h : hs)
        h->Invoke(&webview, nullptr);
    webview.raised("WindowCloseRequested", hs.size());
}

const VerbRegistration registration{"window-close", raise_window_close};

} // namespace
} // namespace standin
