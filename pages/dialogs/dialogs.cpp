#include "pages/dialogs/dialogs.h"

#include "bridge/page_bridge.h"
#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/detached_thread.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "host/webview_slots.h"
#include "pages/dialogs/dialog_text.h"
#include "pages/dialogs/message_box.h"
#include "pages/kit/file_dialog.h"
#include "pages/kit/file_types.h"
#include "windows/window_state.h"
#include "wire/command_table.h"

namespace zelkor::dialogs {
namespace {

// A page's dialog belongs to its own window, else to the main window.
HWND owner_of(const std::string& window_id) {
    if (HWND window = windows::window_of_id(window_id)) return window;
    return windows::main_window();
}

bool answered_ok(int answer) {
    return answer == IDOK;
}

// The unattended answerer: every dialog box of this process that shows up
// is answered, OK or Cancel as the setting says.
struct BoxSearch {
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK find_box(HWND window, LPARAM lparam) noexcept {
    auto* search = reinterpret_cast<BoxSearch*>(lparam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    if (process == search->process && IsWindowVisible(window) && GetClassNameW(window, name, 16) &&
        std::wstring_view(name) == L"#32770") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

void answer_box(HWND box, bool ok_mode) {
    HWND ok = GetDlgItem(box, IDOK), cancel = GetDlgItem(box, IDCANCEL);
    const AutoAnswer choice = auto_answer(ok_mode, ok != nullptr, cancel != nullptr);
    if (choice.press)
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(choice.id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(choice.id == IDOK ? ok : cancel));
    else
        PostMessageW(box, WM_CLOSE, 0, 0);
}

void run_answerer(bool ok_mode) noexcept {
    guarded("dialog answerer", [&] {
        for (;;) {
            Sleep(200);
            BoxSearch search{GetCurrentProcessId()};
            EnumWindows(find_box, reinterpret_cast<LPARAM>(&search));
            if (!search.found) continue;
            answer_box(search.found, ok_mode);
            Sleep(400);
        }
    });
}

using Subscription = EventSubscription<ICoreWebView2, EventRegistrationToken>;

class DialogsArea final : public host::Area {
  public:
    explicit DialogsArea(host::Context& context)
        : context_(context), subscriptions_(context.seams) {
        wire::set_ui_handler(wire::CommandId::dlg,
                             [this](wire::CommandArgs& args) { dlg_handler(args); });
        context.seams.on_webview_ready([this](const host::WebviewReady& ready) {
            guarded("script dialogs", [&] { attach(ready); });
        });
        context.seams.on_started([this] { start_answerer(); });
    }

    void show_page_dialog(const std::string& window_id,
                          ICoreWebView2ScriptDialogOpeningEventArgs* args);

  private:
    std::wstring app_title() const { return to_utf16(context_.facts.app_name); }
    void attach(const host::WebviewReady& ready);
    std::string box_answer(const DlgRequest& request);
    std::string prompt_answer(const DlgRequest& request);
    void dlg_handler(wire::CommandArgs& args);
    void start_answerer();

    host::Context& context_;
    host::WebviewSlots<Subscription> subscriptions_;
};

// ScriptDialogOpening of one browser: alert, confirm, prompt and the
// leave-page question, owned by the window it serves.
class JsDialogHandler final
    : public com_object<JsDialogHandler, ICoreWebView2ScriptDialogOpeningEventHandler> {
  public:
    JsDialogHandler(DialogsArea& area, std::string window_id)
        : area_(area), window_id_(std::move(window_id)) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2ScriptDialogOpeningEventArgs* args) override {
        guarded("script dialog", [&] {
            if (args) area_.show_page_dialog(window_id_, args);
        });
        return S_OK;
    }

  private:
    // The area outlives its subscriptions, and so every call of this handler.
    DialogsArea& area_;
    std::string window_id_;
};

void DialogsArea::show_page_dialog(const std::string& window_id,
                                   ICoreWebView2ScriptDialogOpeningEventArgs* args) {
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
    check_hr(args->get_Kind(&kind), "get_Kind");
    const std::wstring message =
        read_co_wstring(args, &ICoreWebView2ScriptDialogOpeningEventArgs::get_Message)
            .value_or(L"");
    const std::string uri =
        read_co_string(args, &ICoreWebView2ScriptDialogOpeningEventArgs::get_Uri).value_or("");
    const std::wstring caption = to_utf16(page_dialog_caption(uri, context_.facts.app_name));
    const HWND owner = owner_of(window_id);
    switch (kind) {
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT:
        MessageBoxW(owner, message.c_str(), caption.c_str(), MB_OK);
        check_hr(args->Accept(), "Accept");
        return;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM:
        if (answered_ok(MessageBoxW(owner, message.c_str(), caption.c_str(), MB_OKCANCEL)))
            check_hr(args->Accept(), "Accept");
        return;
    case COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT: {
        const std::wstring default_text =
            read_co_wstring(args, &ICoreWebView2ScriptDialogOpeningEventArgs::get_DefaultText)
                .value_or(L"");
        const std::optional<std::wstring> entered =
            show_prompt(owner, app_title(), message, default_text, L"OK", L"Cancel");
        if (!entered) return;
        if (check_hr(args->put_ResultText(entered->c_str()), "put_ResultText"))
            check_hr(args->Accept(), "Accept");
        return;
    }
    default: {
        const std::wstring text = message.empty() ? std::wstring(kLeavePageText) : message;
        if (answered_ok(MessageBoxW(owner, text.c_str(), kLeavePageCaption.data(),
                                    MB_ICONWARNING | MB_OKCANCEL)))
            check_hr(args->Accept(), "Accept");
        return;
    }
    }
}

void DialogsArea::attach(const host::WebviewReady& ready) {
    if (!ready.webview) return;
    com_ptr<ICoreWebView2Settings> settings;
    if (check_hr(ready.webview->get_Settings(settings.put()), "get_Settings") && settings)
        check_hr(settings->put_AreDefaultScriptDialogsEnabled(FALSE),
                 "put_AreDefaultScriptDialogsEnabled");
    subscriptions_[ready.window_id] = subscribe(
        ready.webview, &ICoreWebView2::add_ScriptDialogOpening,
        &ICoreWebView2::remove_ScriptDialogOpening,
        make_com<JsDialogHandler>(*this, ready.window_id).get(), "add_ScriptDialogOpening");
}

// DLG: every dialog is the main window's.
std::string DialogsArea::box_answer(const DlgRequest& request) {
    const bool confirm = request.kind == DlgKind::confirm;
    const std::wstring text =
        to_utf16(dlg_box_text(request.second, request.third, context_.facts.app_name));
    const UINT style = confirm ? MB_OKCANCEL | MB_ICONQUESTION : MB_OK | MB_ICONINFORMATION;
    const int answer = show_labelled_box(windows::main_window(), text, app_title(), style,
                                         prepared_label(request.fourth, L""),
                                         confirm ? prepared_label(request.fifth, L"") : L"");
    return bool_answer(!confirm || answered_ok(answer));
}

std::string DialogsArea::prompt_answer(const DlgRequest& request) {
    const std::wstring message = request.second.empty() ? app_title() : to_utf16(request.second);
    const std::optional<std::wstring> entered = show_prompt(
        windows::main_window(), app_title(), message, to_utf16(request.third),
        prepared_label(request.fourth, L"OK"), prepared_label(request.fifth, L"Cancel"));
    return text_answer(entered ? std::optional<std::string>(to_utf8(*entered)) : std::nullopt);
}

std::string picker_answer(const DlgRequest& request) {
    using page_kit::FileDialogOptions;
    using Kind = FileDialogOptions::Kind;
    FileDialogOptions options;
    options.owner = windows::main_window();
    switch (request.kind) {
    case DlgKind::save:
        options.kind = Kind::save;
        break;
    case DlgKind::folder:
        options.kind = Kind::folder;
        break;
    case DlgKind::open_multi:
        options.kind = Kind::open_multi;
        break;
    default:
        options.kind = Kind::open;
        break;
    }
    if (options.kind != Kind::folder)
        options.extensions = page_kit::split_extensions(to_utf16(request.second));
    if (options.kind == Kind::save) {
        options.default_extension = page_kit::first_extension(options.extensions);
        options.file_name = to_utf16(request.third);
    }
    std::vector<std::string> paths;
    for (const std::wstring& path : page_kit::show_file_dialog(options))
        paths.push_back(to_utf8(path));
    return paths_answer(request.kind, paths);
}

void DialogsArea::dlg_handler(wire::CommandArgs& args) {
    const DlgRequest request = dlg_request(args.fields);
    std::string answer;
    switch (request.kind) {
    case DlgKind::alert:
    case DlgKind::confirm:
        answer = box_answer(request);
        break;
    case DlgKind::prompt:
        answer = prompt_answer(request);
        break;
    default:
        answer = picker_answer(request);
        break;
    }
    bridge::answer_call(context_.facts.engine, args.reply_id, 0, answer);
}

void DialogsArea::start_answerer() {
    const StartSettings& settings = context_.facts.settings;
    if (!settings.autodlg_armed || context_.facts.no_main_window) return;
    if (!start_detached([ok = settings.autodlg_ok] { run_answerer(ok); }))
        log_win32_failure(GetLastError(), "CreateThread (dialog answerer)");
}

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<DialogsArea>(context);
}

} // namespace zelkor::dialogs
