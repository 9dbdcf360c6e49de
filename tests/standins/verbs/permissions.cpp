// "permission": PermissionRequested, and the state the handlers settled on once
// every deferral completed.
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

namespace standin {
namespace {

void raise_permission(WebviewImpl& webview, const Fields& line) {
    // The page asking: the injected uri, else the current document.
    const std::wstring uri = text_at(line, 3).empty() ? webview.source() : text_at(line, 3);
    auto args = make_com<PermissionRequestedArgs>(
        static_cast<COREWEBVIEW2_PERMISSION_KIND>(number_at(line, 2).value_or(0)), uri,
        number_at(line, 4).value_or(1) ? TRUE : FALSE);
    const auto hs =
        webview.handlers<ICoreWebView2PermissionRequestedEventHandler>("PermissionRequested");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    args->on_settled([self = com_ptr<WebviewImpl>(&webview), args, n = hs.size()] {
        self->raised("PermissionRequested", n,
                     {"state=" + std::to_string(static_cast<int>(args->state()))});
    });
}

const VerbRegistration registration{"permission", raise_permission};

} // namespace
} // namespace standin
