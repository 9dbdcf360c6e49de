// "title": DocumentTitleChanged, with the title get_DocumentTitle gives from then on.
#include "standin_objects.h"
#include "verbs/verb_table.h"

namespace standin {
namespace {

void raise_title(WebviewImpl& webview, const Fields& line) {
    webview.set_title(text_at(line, 2));
    const auto hs =
        webview.handlers<ICoreWebView2DocumentTitleChangedEventHandler>("DocumentTitleChanged");
    for (auto& h : hs)
        h->Invoke(&webview, nullptr);
    webview.raised("DocumentTitleChanged", hs.size());
}

const VerbRegistration registration{"title", raise_title};

} // namespace
} // namespace standin
