// NewWindowRequested: the injected request with its window features, what the
// host answers (put_Handled, put_NewWindow, a deferral), and the handed-over
// webview loading the requested page once the request is settled.
#include "line_protocol.h"
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

#include <cstdlib>

namespace standin {
namespace {

// Two numbers at i and i + 1; absent when either is missing or "-".
std::optional<std::pair<UINT32, UINT32>> pair_at(const Fields& line, std::size_t i) {
    const auto a = field_at(line, i), b = field_at(line, i + 1);
    if (!a || !b) return std::nullopt;
    return std::pair{static_cast<UINT32>(std::strtoul(a->c_str(), nullptr, 0)),
                     static_cast<UINT32>(std::strtoul(b->c_str(), nullptr, 0))};
}

// The host can only hand back webviews this runtime made.
WebviewImpl* own_webview(ICoreWebView2* webview) {
    return webview ? dynamic_cast<WebviewImpl*>(webview) : nullptr;
}

void raise_new_window(WebviewImpl& webview, const Fields& line) {
    const std::wstring uri = to_utf16(field_at(line, 2).value_or(""));
    const BOOL user = field_at(line, 3).value_or("1") != "0";
    const RequestedWindow wanted{pair_at(line, 4), pair_at(line, 6)};
    auto args =
        make_com<NewWindowArgs>(webview.subject(), uri, user, wanted, [](ICoreWebView2* given) {
            const WebviewImpl* own = own_webview(given);
            return own ? own->subject() : std::string("foreign");
        });
    const auto hs =
        webview.handlers<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    args->on_settled([self = com_ptr<WebviewImpl>(&webview), args, n = hs.size()] {
        WebviewImpl* target = own_webview(args->new_window());
        self->raised("NewWindowRequested", n,
                     {"handled=" + bool_field(args->handled()),
                      "new-window=" + (target ? target->subject() : std::string("-"))});
        if (target) target->start_requested_navigation(args->uri());
    });
}

const VerbRegistration registration{"new-window", raise_new_window};

} // namespace
} // namespace standin
