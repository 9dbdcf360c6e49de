// ScriptDialogOpening: the injected dialog (kind, message, default text, the
// page's URI), what the host answers (Accept, put_ResultText, a deferral), and
// the outcome once the handlers are done.
#include "line_protocol.h"
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

namespace standin {
namespace {

// Plays a page's script dialog to the host's handlers and reports how it ended. The args are built
// from fields 2 to 5, passed to each handler in turn, and then read once more when they settle, so
// an answer given under a deferral still counts. Accept and put_ResultText both store their effect
// in the args and report it at once; the closing report reads that same stored state. A kind word
// that matches none of the three named here, an empty one included, gives an alert.
COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_of(const std::wstring& word) {
    if (word == L"confirm") return COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM;
    if (word == L"prompt") return COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT;
    if (word == L"beforeunload") return COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD;
    return COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
}

// Accept and put_ResultText are reported under the webview's subject as they
// happen.
class ScriptDialogArgs final : public com_object<ICoreWebView2ScriptDialogOpeningEventArgs>,
                               public Deferrable {
  public:
    ScriptDialogArgs(std::string subject, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::wstring uri,
                     std::wstring message, std::wstring default_text)
        : com_object({&IID_ICoreWebView2ScriptDialogOpeningEventArgs}),
          subject_(std::move(subject)), kind_(kind), uri_(std::move(uri)),
          message_(std::move(message)), default_text_(std::move(default_text)) {}
    bool accepted() const { return accepted_; }
    // Holds nothing until put_ResultText succeeds, so a result that was never set stays distinct
    // from one set to empty text.
    const std::optional<std::wstring>& result() const { return result_; }

    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return co_task_copy(uri_, value); }
    HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* value) override {
        if (!value) return E_POINTER;
        *value = kind_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* value) override {
        return co_task_copy(message_, value);
    }
    HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* value) override {
        return co_task_copy(default_text_, value);
    }
    HRESULT STDMETHODCALLTYPE Accept() override {
        accepted_ = true;
        report({subject_, "Accept"});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* value) override {
        // Before any put_ResultText this gives an empty string; the default text is not used as a
        // fallback, even for a prompt.
        return co_task_copy(result_.value_or(L""), value);
    }
    HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR value) override {
        // Null is refused before anything is stored or reported, so an earlier result survives. A
        // later valid call replaces the earlier one.
        if (!value) return E_INVALIDARG;
        result_ = value;
        report({subject_, "put_ResultText", escape_field(to_utf8(*result_))});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override {
        return make_deferral(this, value);
    }

  private:
    std::string subject_;
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_;
    std::wstring uri_, message_, default_text_;
    bool accepted_ = false;
    std::optional<std::wstring> result_;
};

void raise_script_dialog(WebviewImpl& webview, const Fields& line) {
    auto args = make_com<ScriptDialogArgs>(webview.subject(), kind_of(text_at(line, 2)),
                                           text_at(line, 3), text_at(line, 4), text_at(line, 5));
    const auto hs =
        webview.handlers<ICoreWebView2ScriptDialogOpeningEventHandler>("ScriptDialogOpening");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    // The last deferral may complete after this function has returned, so the callback holds its
    // own references to the webview and the args, and takes the handler count by value because hs
    // is local.
    args->on_settled([self = com_ptr<WebviewImpl>(&webview), args, n = hs.size()] {
        const auto& result = args->result();
        self->raised("ScriptDialogOpening", n,
                     {"accepted=" + bool_field(args->accepted()),
                      "result=" + (result ? escape_field(to_utf8(*result)) : std::string("-"))});
    });
}

const VerbRegistration registration{"script-dialog", raise_script_dialog};

} // namespace
} // namespace standin
