#include "pages/find_print/find_print.h"

#include "bridge/page_bridge.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "pages/find_print/find_print_text.h"
#include "scripts/page_scripts.h"
#include "windows/window_registry.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::find_print {
namespace {

using windows::webview_of_id;

// Answers of page calls go through the main window's engine, which start-up
// sets after the areas are installed: it is read when an answer is due.
class FindPrintArea final : public host::Area {
  public:
    explicit FindPrintArea(host::Context& context) : context_(context) {
        wire::set_ui_handler(wire::CommandId::find,
                             [this](wire::CommandArgs& args) { find(args); });
        wire::set_ui_handler(wire::CommandId::stopfind,
                             [this](wire::CommandArgs& args) { stopfind(args); });
        const auto pdf = [](wire::CommandArgs& args) {
            print_to_pdf(pdf_request(args.window_id, args.reply_id, args.text));
        };
        wire::set_ui_handler(wire::CommandId::pdf, pdf);
        wire::set_ui_handler(wire::CommandId::pdf_at, pdf);
    }

    void answer(std::string_view call_id, std::string_view json) const {
        bridge::answer_call(context_.facts.engine, call_id, 0, json);
    }

  private:
    void find(wire::CommandArgs& args);
    void stopfind(wire::CommandArgs& args);
    static void print_to_pdf(const PdfRequest& request);

    host::Context& context_;
};

// Completion of the find script; answers the call id it holds.
class FindResultHandler final
    : public com_object<FindResultHandler, ICoreWebView2ExecuteScriptCompletedHandler> {
  public:
    // The area outlives every script run it starts.
    FindResultHandler(const FindPrintArea& area, std::string call_id)
        : area_(area), call_id_(std::move(call_id)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR json) override {
        guarded("find result", [&] {
            const bool ran = SUCCEEDED(result) && json != nullptr;
            area_.answer(call_id_, find_answer(ran, ran ? to_utf8(json) : std::string()));
        });
        return S_OK;
    }

  private:
    const FindPrintArea& area_;
    std::string call_id_;
};

// Completion of PrintToPdf; answers the reply id it holds.
class PdfHandler final : public com_object<PdfHandler, ICoreWebView2PrintToPdfCompletedHandler> {
  public:
    PdfHandler(std::string reply_id, std::string path)
        : reply_id_(std::move(reply_id)), path_(std::move(path)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, BOOL succeeded) override {
        guarded("pdf result", [&] {
            if (SUCCEEDED(result) && succeeded)
                wire::send_got(reply_id_, pdf_saved_reply(path_));
            else
                wire::send_got(reply_id_, kPdfFailed);
        });
        return S_OK;
    }

  private:
    std::string reply_id_;
    std::string path_;
};

void FindPrintArea::find(wire::CommandArgs& args) {
    const FindRequest request = parse_find_fields(args.fields);
    const com_ptr<ICoreWebView2> webview = webview_of_id(window_of_call(args.reply_id));
    if (!webview || request.term.empty()) {
        answer(args.reply_id, kNotFound);
        return;
    }
    const std::wstring script = to_utf16(find_call(scripts::find_script(), request));
    const auto handler = make_com<FindResultHandler>(*this, args.reply_id);
    // A run that never starts calls no handler back, so it is answered here.
    if (!check_hr(webview->ExecuteScript(script.c_str(), handler.get()), "ExecuteScript"))
        answer(args.reply_id, kNotFound);
}

void FindPrintArea::stopfind(wire::CommandArgs& args) {
    if (const com_ptr<ICoreWebView2> webview = webview_of_id(window_of_call(args.reply_id)))
        check_hr(webview->ExecuteScript(to_utf16(kStopFindScript).c_str(), nullptr),
                 "ExecuteScript");
    answer(args.reply_id, kStopFindAnswer);
}

void FindPrintArea::print_to_pdf(const PdfRequest& request) {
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

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<FindPrintArea>(context);
}

} // namespace zelkor::find_print
