#include "bridge/sec_msg_handler.h"

#include "common/diagnostics.h"
#include "bridge/bridge_text.h"
#include "wire/pipe_transport.h"
#include "common/utf8.h"

namespace zelkor::bridge {
namespace {

// Takes a string the runtime allocated; empty when the call failed.
std::wstring take_string(HRESULT hr, LPWSTR text) {
    std::wstring copy = SUCCEEDED(hr) && text ? text : L"";
    if (text) CoTaskMemFree(text);
    return copy;
}

} // namespace

HRESULT STDMETHODCALLTYPE SecMsgHandler::Invoke(ICoreWebView2*,
                                                ICoreWebView2WebMessageReceivedEventArgs* args) {
    try {
        if (args == nullptr) return S_OK;
        LPWSTR raw = nullptr;
        const HRESULT got = args->TryGetWebMessageAsString(&raw);
        const std::wstring text = take_string(got, raw);
        if (FAILED(got) || text.empty()) return S_OK;
        const std::string message = to_utf8(text);
        const auto parsed = parse_secondary_message(message);
        if (!parsed) return S_OK;

        LPWSTR raw_source = nullptr;
        const HRESULT hr = args->get_Source(&raw_source);
        const std::wstring source = take_string(hr, raw_source);
        const std::string origin = source.empty() ? "null" : page_origin(to_utf8(source));
        wire::send_line(secondary_call_line(window_id_, *parsed, origin));
    } catch (...) {
        log_exception("secondary page call");
    }
    return S_OK;
}

} // namespace zelkor::bridge
