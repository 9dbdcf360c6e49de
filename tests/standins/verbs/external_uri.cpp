// "external-uri": LaunchingExternalUriScheme (ICoreWebView2_18), and whether the
// handlers cancelled the launch once every deferral completed.
#include "line_protocol.h"
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

namespace standin {
namespace {

void raise_external_uri(WebviewImpl& webview, const Fields& line) {
    // Without an injected origin the launch comes from the current document.
    const std::wstring origin = field_at(line, 3) ? text_at(line, 3) : webview.source();
    auto args = make_com<ExternalUriSchemeArgs>(text_at(line, 2), origin,
                                                number_at(line, 4).value_or(1) ? TRUE : FALSE);
    const auto hs = webview.handlers<ICoreWebView2LaunchingExternalUriSchemeEventHandler>(
        "LaunchingExternalUriScheme");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    args->on_settled([self = com_ptr<WebviewImpl>(&webview), args, n = hs.size()] {
        self->raised("LaunchingExternalUriScheme", n, {"cancel=" + bool_field(args->cancelled())});
    });
}

const VerbRegistration registration{"external-uri", raise_external_uri};

} // namespace
} // namespace standin
