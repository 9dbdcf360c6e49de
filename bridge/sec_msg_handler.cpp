#include "bridge/sec_msg_handler.h"

#include "common/co_string.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "bridge/bridge_text.h"
#include "wire/pipe_transport.h"
#include "common/utf8.h"

namespace zelkor::bridge {

HRESULT STDMETHODCALLTYPE SecMsgHandler::Invoke(ICoreWebView2*,
                                                ICoreWebView2WebMessageReceivedEventArgs* args) {
    guarded("secondary page call", [&] {
        if (args == nullptr) return;
        const std::optional<std::string> message = read_co_string(
            args, &ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString);
        if (!message || message->empty()) return;
        const auto parsed = parse_secondary_message(*message);
        if (!parsed) return;

        const std::string source =
            read_co_string(args, &ICoreWebView2WebMessageReceivedEventArgs::get_Source)
                .value_or("");
        const std::string origin = source.empty() ? "null" : page_origin(source);
        wire::send_line(secondary_call_line(window_id_, *parsed, origin));
    });
    return S_OK;
}

} // namespace zelkor::bridge
