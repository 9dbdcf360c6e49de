// "message" and "message-json": WebMessageReceived with the page's text or JSON,
// its source and the files dropped with it.
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

#include <cwchar>

namespace standin {
namespace {

// Quotes the text as a JSON string: say "hi" becomes "say \"hi\"". Characters outside the escaped
// set, surrogate pairs included, pass through unchanged.
std::wstring json_string(const std::wstring& text) {
    std::wstring out = L"\"";
    for (const wchar_t c : text) {
        switch (c) {
        case L'"':
            out += L"\\\"";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\t':
            out += L"\\t";
            break;
        default:
            if (c < 0x20) {
                wchar_t buf[8];
                swprintf(buf, 8, L"\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + L"\"";
}

void raise_message(WebviewImpl& webview, const Fields& line) {
    const std::wstring source = text_at(line, 2), body = text_at(line, 3);
    std::vector<std::wstring> files;
    // Each field from the fifth on names one dropped file; a shorter line gives an empty list.
    for (std::size_t i = 4; i < line.size(); ++i)
        files.push_back(text_at(line, i));
    const bool is_text = field_at(line, 1) == "message";
    const bool with_files = interface_version("ZELKOR_STANDIN_MESSAGE_ARGS_VERSION", 2) >= 2;
    // A text message is offered both as quoted JSON and as plain text. For "message-json" the body
    // is passed on as it came, unchecked, and there is no text form.
    auto args =
        make_com<WebMessageArgs>(source, is_text ? json_string(body) : body,
                                 is_text ? std::optional(body) : std::nullopt, files, with_files);
    const auto hs =
        webview.handlers<ICoreWebView2WebMessageReceivedEventHandler>("WebMessageReceived");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    webview.raised("WebMessageReceived", hs.size());
}

const VerbRegistration registrations[] = {
    {"message", raise_message},
    {"message-json", raise_message},
};

} // namespace
} // namespace standin
