// "process-failed": ProcessFailed of the kind given.
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

namespace standin {
namespace {

// Turns an injected line into a ProcessFailed event: field 2 gives the numeric kind, 0 when
// absent, and the handler count is reported right after the handlers return, without waiting for
// any deferral.
void raise_process_failed(WebviewImpl& webview, const Fields& line) {
    auto args = make_com<ProcessFailedArgs>(
        static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(number_at(line, 2).value_or(0)));
    const auto hs = webview.handlers<ICoreWebView2ProcessFailedEventHandler>("ProcessFailed");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    webview.raised("ProcessFailed", hs.size());
}

const VerbRegistration registration{"process-failed", raise_process_failed};

} // namespace
} // namespace standin
