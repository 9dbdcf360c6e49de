#include "pages/find_print/find_print.h"

#include "bridge/page_bridge.h"
#include "common/diagnostics.h"
#include "common/utf8.h"
#include "pages/find_print/find_print_text.h"
#include "scripts/page_scripts.h"
#include "windows/window_registry.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::find_print {
namespace {

host::Context* g_context = nullptr;

using windows::webview_of_id;

void answer(std::string_view call_id, std::string_view json) {
    bridge::answer_call(g_context->facts.engine, call_id, 0, json);
}

void find_handler(wire::CommandArgs& args) {
    const FindRequest request = parse_find_fields(args.fields);
    const com_ptr<ICoreWebView2> webview = webview_of_id(window_of_call(args.reply_id));
    if (!webview || request.term.empty()) {
        answer(args.reply_id, kNotFound);
        return;
    }
    const std::wstring script = to_utf16(find_call(scripts::find_script(), request));
    const auto handler = make_com<FindResultHandler>(args.reply_id);
    // A run that never starts calls no handler back, so it is answered here.
    if (!check_hr(webview->ExecuteScript(script.c_str(), handler.get()), "ExecuteScript"))
        answer(args.reply_id, kNotFound);
}

void stopfind_handler(wire::CommandArgs& args) {
    if (const com_ptr<ICoreWebView2> webview = webview_of_id(window_of_call(args.reply_id)))
        check_hr(webview->ExecuteScript(to_utf16(kStopFindScript).c_str(), nullptr),
                 "ExecuteScript");
    answer(args.reply_id, kStopFindAnswer);
}

void print_to_pdf(const PdfRequest& request) {
    const com_ptr<ICoreWebView2> webview = webview_of_id(request.window_id);
    const auto webview7 =
        webview ? webview.query<ICoreWebView2_7>(IID_ICoreWebView2_7) : com_ptr<ICoreWebView2_7>();
    if (!webview7) {
        wire::send_got(request.reply_id, kPdfTooOld);
        return;
    }
    const auto handler = make_com<PdfHandler>(request.reply_id, request.path);
    if (!check_hr(webview7->PrintToPdf(to_utf16(request.path).c_str(), nullptr, handler.get()),
                  "PrintToPdf"))
        wire::send_got(request.reply_id, kPdfFailedToStart);
}

void pdf_handler(wire::CommandArgs& args) {
    print_to_pdf(pdf_request(args.window_id, args.reply_id, args.text));
}

} // namespace

HRESULT STDMETHODCALLTYPE FindResultHandler::Invoke(HRESULT result, LPCWSTR json) {
    try {
        const bool ran = SUCCEEDED(result) && json != nullptr;
        answer(call_id_, find_answer(ran, ran ? to_utf8(json) : std::string()));
    } catch (...) {
        log_exception("find result");
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PdfHandler::Invoke(HRESULT result, BOOL succeeded) {
    try {
        if (SUCCEEDED(result) && succeeded)
            wire::send_got(reply_id_, pdf_saved_reply(path_));
        else
            wire::send_got(reply_id_, kPdfFailed);
    } catch (...) {
        log_exception("pdf result");
    }
    return S_OK;
}

void install(host::Context& context) {
    g_context = &context;
    wire::set_ui_handler(wire::CommandId::find, find_handler);
    wire::set_ui_handler(wire::CommandId::stopfind, stopfind_handler);
    wire::set_ui_handler(wire::CommandId::pdf, pdf_handler);
    wire::set_ui_handler(wire::CommandId::pdf_at, pdf_handler);
}

} // namespace zelkor::find_print
