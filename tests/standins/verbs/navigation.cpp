// "navigation-starting", "navigation-completed" and "content-loading": the
// navigation events, and the source they move the webview to. In browser mode
// the host holds each navigation until it hears what the handlers decided.
#include "line_protocol.h"
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

namespace standin {
namespace {

// Missing flags count as FALSE and a missing id as 0. The answer is read straight after the
// handlers return, so it must be given inside Invoke.
void raise_navigation_starting(WebviewImpl& webview, const Fields& line) {
    const std::wstring uri = text_at(line, 3);
    auto args = make_com<NavigationStartingArgs>(
        uri, static_cast<UINT64>(number_at(line, 2).value_or(0)),
        number_at(line, 4).value_or(0) ? TRUE : FALSE,
        number_at(line, 5).value_or(0) ? TRUE : FALSE,
        static_cast<COREWEBVIEW2_NAVIGATION_KIND>(number_at(line, 6).value_or(2)));
    const auto hs =
        webview.handlers<ICoreWebView2NavigationStartingEventHandler>("NavigationStarting");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    // A cancelled navigation leaves the webview where it was. The move comes after the handlers,
    // so during the event they still see the earlier state.
    if (!args->cancelled()) webview.navigation_started(uri);
    webview.raised("NavigationStarting", hs.size(), {"cancel=" + bool_field(args->cancelled())});
    // The browser host holds the navigation until it hears the answer.
    const auto navigation = field_at(line, 2);
    if (BrowserPage* page = webview.page(); page && navigation) {
        // Said before the answer is sent, so the report holds this line before anything the
        // released navigation causes.
        webview.say("held-navigation", {escape_field(*navigation), escape_optional(to_utf8(uri)),
                                        bool_field(args->cancelled())});
        page->send("decide", {*navigation, bool_field(args->cancelled())});
    }
}

void raise_navigation_completed(WebviewImpl& webview, const Fields& line) {
    // A line without this field counts as a success; only an explicit 0 makes it fail.
    const BOOL success = number_at(line, 3).value_or(1) ? TRUE : FALSE;
    auto args = make_com<NavigationCompletedArgs>(
        static_cast<UINT64>(number_at(line, 2).value_or(0)), success,
        static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(number_at(line, 4).value_or(0)));
    // Done before the handlers run, so they see the webview in its new state. A failed navigation
    // skips it but still raises the event.
    if (success) webview.navigation_succeeded();
    const auto hs =
        webview.handlers<ICoreWebView2NavigationCompletedEventHandler>("NavigationCompleted");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    webview.raised("NavigationCompleted", hs.size());
}

// Leaves the webview's source alone; it only passes the id and the flag on to the handlers and
// reports their count.
void raise_content_loading(WebviewImpl& webview, const Fields& line) {
    auto args = make_com<ContentLoadingArgs>(static_cast<UINT64>(number_at(line, 2).value_or(0)),
                                             number_at(line, 3).value_or(0) ? TRUE : FALSE);
    const auto hs = webview.handlers<ICoreWebView2ContentLoadingEventHandler>("ContentLoading");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    webview.raised("ContentLoading", hs.size());
}

const VerbRegistration registrations[] = {
    {"navigation-starting", raise_navigation_starting},
    {"navigation-completed", raise_navigation_completed},
    {"content-loading", raise_content_loading},
};

} // namespace
} // namespace standin
