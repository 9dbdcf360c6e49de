// The stand-in webview and its settings. Calls are reported, completion handlers
// are posted back to the calling thread, and injected lines become events.
#include "standin_objects.h"

#include "browser_link.h"
#include "line_protocol.h"
#include "standin_cookies.h"
#include "verbs/verb_table.h"

#include <iterator>

namespace standin {
namespace {

std::string field(const wchar_t* text) {
    return escape_optional(optional_utf8(text));
}

using Fields = std::vector<std::optional<std::string>>;

// ICoreWebView2 up to ICoreWebView2_18.
constexpr int kWebviewVersions = 18;

// Only the exact text "1" turns this on; unset or any other value leaves a navigation waiting for
// injected lines.
bool auto_navigation() {
    return env_text("ZELKOR_STANDIN_AUTO_NAVIGATE") == "1";
}

// One budget serves every webview in the process. It is built on first use, so its variable is not
// looked at before the first PrintToPdf that passes the argument checks.
FailureBudget& pdf_call_failures() {
    static FailureBudget budget("ZELKOR_STANDIN_FAIL_PRINT_TO_PDF");
    return budget;
}

// Enough of a PDF file for a reader to recognise it; the stand-in lays out no page.
bool write_pdf(const std::wstring& path) {
    return write_whole_file(path, "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n"
                                  "trailer << /Root 1 0 R >>\n%%EOF\n");
}

} // namespace

// Settings report under the subject of the webview that owns them, which is why they take its id
// rather than one of their own.
SettingsImpl::SettingsImpl(int id)
    : com_object({}), Reporter(webview_subject(id)),
      version_(interface_version("ZELKOR_STANDIN_SETTINGS_VERSION", 3)) {}

// A position in the chain is compared with the version, so the order of the table matters. With
// version_ 2, Settings and Settings2 (0 and 1) are granted and Settings3 (2) is refused. An
// interface outside the chain is refused and reported too.
bool SettingsImpl::answers(REFIID iid) {
    const IID* chain[] = {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2,
                          &IID_ICoreWebView2Settings3};
    for (int v = 0; v < 3; ++v) {
        if (IsEqualIID(iid, *chain[v])) {
            const bool yes = v < version_;
            say("QueryInterface", {iid_field(iid), yes ? "1" : "0"});
            return yes;
        }
    }
    say("QueryInterface", {iid_field(iid), "0"});
    return false;
}

// Reads are not reported, unlike writes. The index is used unchecked, so callers must pass one
// that lies within flags_.
HRESULT SettingsImpl::get_flag(int index, BOOL* value) const {
    if (!value) return E_POINTER;
    *value = flags_[index];
    return S_OK;
}

// Any nonzero value is stored as TRUE, so a getter hands back exactly TRUE or FALSE whatever the
// host passed.
HRESULT SettingsImpl::put_flag(const char* method, int index, BOOL value) {
    flags_[index] = value ? TRUE : FALSE;
    say(method, {bool_field(value)});
    return S_OK;
}

// An empty user_agent_ stands for "not set" and yields the built-in text, so putting an empty
// string brings the default back here.
HRESULT SettingsImpl::get_UserAgent(LPWSTR* value) {
    return co_task_copy(user_agent_.empty() ? L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) "
                                              L"ZelkorStandin/120.0.2210.91"
                                            : user_agent_,
                        value);
}

HRESULT SettingsImpl::put_UserAgent(LPCWSTR value) {
    if (!value) return E_INVALIDARG;
    user_agent_ = value;
    say("put_UserAgent", {field(value)});
    if (browser::enabled()) browser::send({subject(), "user-agent", field(value)});
    return S_OK;
}

// The registered callback holds a plain pointer, not a reference, so registration does not keep
// the webview alive; the destructor has to withdraw it. The dispatcher handed over is that of the
// constructing thread.
WebviewImpl::WebviewImpl(int id, EnvironmentImpl* environment)
    : com_object({}), Reporter(webview_subject(id)), id_(id),
      version_(interface_version("ZELKOR_STANDIN_WEBVIEW_VERSION", kWebviewVersions)),
      environment_(environment), settings_(make_com<SettingsImpl>(id)) {
    register_webview(id_, thread_dispatcher(), [this](const Fields& line) { inject(line); });
}

WebviewImpl::~WebviewImpl() {
    unregister_webview(id_);
}

// Until this runs page_ is null and the methods below make up their results; afterwards they
// forward their work to the page.
void WebviewImpl::open_page(HWND parent, RECT bounds) {
    page_ = std::make_unique<BrowserPage>(id_, parent, bounds);
}

// Works like the settings chain: with version_ 5, ICoreWebView2_5 sits at position 4 and is
// granted, while ICoreWebView2_6 at position 5 is refused.
bool WebviewImpl::answers(REFIID iid) {
    const IID* chain[] = {&IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,
                          &IID_ICoreWebView2_4,  &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,
                          &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,  &IID_ICoreWebView2_9,
                          &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
                          &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15,
                          &IID_ICoreWebView2_16, &IID_ICoreWebView2_17, &IID_ICoreWebView2_18};
    // Ties the table to the constant that bounds the loop, so adding an interface to one without
    // the other fails to build.
    static_assert(std::size(chain) == kWebviewVersions);
    bool yes = false;
    for (int v = 0; v < kWebviewVersions; ++v)
        if (IsEqualIID(iid, *chain[v])) yes = v < version_;
    say("QueryInterface", {iid_field(iid), yes ? "1" : "0"});
    return yes;
}

HRESULT WebviewImpl::subscribe(const char* event, IUnknown* handler,
                               EventRegistrationToken* token) {
    const HRESULT hr = events_.add(event, handler, token);
    // The token is read only after success; a failed add is still reported, with "-" in its place.
    say(std::string("add_") + event, {SUCCEEDED(hr) ? std::to_string(token->value) : "-"});
    return hr;
}

// An unknown token still returns S_OK; only the last reported field, "0", tells that nothing was
// removed.
HRESULT WebviewImpl::unsubscribe(const char* event, EventRegistrationToken token) {
    const bool found = events_.remove(event, token);
    say(std::string("remove_") + event, {std::to_string(token.value), found ? "1" : "0"});
    return S_OK;
}

// Reports first, so refused calls leave a line as well. A closed webview takes precedence over a
// null text. Success guarantees that the text is not null, which callers rely on when they convert
// or store it.
HRESULT WebviewImpl::text_call(const char* method, LPCWSTR text) {
    say(method, {field(text)});
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    return text ? S_OK : E_INVALIDARG;
}

HRESULT WebviewImpl::plain_call(const char* method) {
    say(method);
    return closed_ ? HRESULT_FROM_WIN32(ERROR_INVALID_STATE) : S_OK;
}

// Each call returns the same settings object. The temporary copy takes a reference and detach
// passes it to the caller, who must release it.
HRESULT WebviewImpl::get_Settings(ICoreWebView2Settings** settings) {
    say("get_Settings");
    if (!settings) return E_POINTER;
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    *settings = com_ptr<SettingsImpl>(settings_).detach();
    return S_OK;
}

HRESULT WebviewImpl::get_Source(LPWSTR* uri) {
    return co_task_copy(source_, uri);
}

// The source changes as soon as the call is accepted, before any navigation event, and stays as it
// was when the call fails.
HRESULT WebviewImpl::Navigate(LPCWSTR uri) {
    const HRESULT hr = text_call("Navigate", uri);
    if (FAILED(hr)) return hr;
    source_ = uri;
    if (page_) {
        page_->send("navigate", {to_utf8(uri)});
    } else if (auto_navigation()) {
        const std::string target = to_utf8(uri);
        // Events are posted so that Navigate returns before the host's handlers run. The task owns
        // a copy of the address and a reference to the webview, as the caller may drop both by
        // then.
        post_here([self = com_ptr<WebviewImpl>(this), target] {
            // The number is drawn when the task runs and shared by both events: the first
            // navigation gets 1 for starting and completed, the next gets 2.
            const std::string nav = std::to_string(++self->last_navigation_id_);
            self->inject({"w", "navigation-starting", nav, target});
            self->inject({"w", "navigation-completed", nav, "1"});
        });
    }
    return S_OK;
}

// Unlike Navigate, this raises no events without a page, even when automatic navigation is on.
HRESULT WebviewImpl::NavigateToString(LPCWSTR html) {
    const HRESULT hr = text_call("NavigateToString", html);
    if (SUCCEEDED(hr)) source_ = L"about:blank";
    if (SUCCEEDED(hr) && page_) page_->send("html", {to_utf8(html)});
    return hr;
}

HRESULT WebviewImpl::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
    // One of the two conditions already holds, so text_call reports the call and returns the
    // matching error; it cannot succeed here.
    if (closed_ || !javaScript) return text_call("AddScriptToExecuteOnDocumentCreated", javaScript);
    // Ids count up from the last one and are not reused after a removal, so an old id cannot name
    // a newer script.
    const std::wstring id = std::to_wstring(++last_script_id_);
    document_scripts_[id] = javaScript;
    say("AddScriptToExecuteOnDocumentCreated", {field(id.c_str()), field(javaScript)});
    if (page_) page_->send("add-script", {to_utf8(id), to_utf8(javaScript)});
    if (handler) {
        post_here(
            [h = com_ptr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(handler),
             id] { h->Invoke(S_OK, id.c_str()); });
    }
    return S_OK;
}

// An id that was never given out erases nothing, yet the call succeeds and the page is still told.
HRESULT WebviewImpl::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
    const HRESULT hr = text_call("RemoveScriptToExecuteOnDocumentCreated", id);
    if (SUCCEEDED(hr)) document_scripts_.erase(id);
    if (SUCCEEDED(hr) && page_) page_->send("remove-script", {to_utf8(id)});
    return hr;
}

HRESULT WebviewImpl::ExecuteScript(LPCWSTR javaScript,
                                   ICoreWebView2ExecuteScriptCompletedHandler* handler) {
    const HRESULT hr = text_call("ExecuteScript", javaScript);
    if (FAILED(hr)) return hr;
    if (page_) {
        page_->execute(javaScript, com_ptr<ICoreWebView2ExecuteScriptCompletedHandler>(handler));
    } else if (handler) {
        // The result is taken now rather than in the posted task, so results pair with calls in
        // call order. A call without a handler takes none.
        const ScriptResult r = take_script_result(id_);
        post_here([h = com_ptr<ICoreWebView2ExecuteScriptCompletedHandler>(handler),
                   json = to_utf16(r.json), hr = r.hr] { h->Invoke(hr, json.c_str()); });
    }
    return S_OK;
}

HRESULT WebviewImpl::PrintToPdf(LPCWSTR resultFilePath, ICoreWebView2PrintSettings* printSettings,
                                ICoreWebView2PrintToPdfCompletedHandler* handler) {
    say("PrintToPdf", {field(resultFilePath), printSettings ? "1" : "0"});
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    if (!resultFilePath) return E_INVALIDARG;
    // Checked after the state and the path, so calls refused for those reasons use up none of the
    // configured failures.
    if (const auto refused = pdf_call_failures().take()) return *refused;
    // As the runtime does, the file is written later and a folder that does not
    // exist is reported as an unsuccessful print, not as an error.
    post_here([self = com_ptr<WebviewImpl>(this),
               h = com_ptr<ICoreWebView2PrintToPdfCompletedHandler>(handler),
               path = std::wstring(resultFilePath)] {
        // The file is written and the outcome reported even without a handler. The captured
        // reference keeps the webview alive for that report.
        const bool written = write_pdf(path);
        self->say("pdf-completed", {hresult_field(S_OK), bool_field(written)});
        if (h) h->Invoke(S_OK, written ? TRUE : FALSE);
    });
    return S_OK;
}

HRESULT WebviewImpl::Reload() {
    const HRESULT hr = plain_call("Reload");
    if (SUCCEEDED(hr) && page_) page_->send("reload");
    return hr;
}
// This call and the next three are only reported; even an open page is not told of them.
HRESULT WebviewImpl::Stop() {
    return plain_call("Stop");
}
HRESULT WebviewImpl::GoBack() {
    return plain_call("GoBack");
}
HRESULT WebviewImpl::GoForward() {
    return plain_call("GoForward");
}
HRESULT WebviewImpl::OpenDevToolsWindow() {
    return plain_call("OpenDevToolsWindow");
}

HRESULT WebviewImpl::PostWebMessageAsJson(LPCWSTR webMessageAsJson) {
    const HRESULT hr = text_call("PostWebMessageAsJson", webMessageAsJson);
    if (SUCCEEDED(hr) && page_) page_->send("post-json", {to_utf8(webMessageAsJson)});
    return hr;
}

HRESULT WebviewImpl::PostWebMessageAsString(LPCWSTR webMessageAsString) {
    const HRESULT hr = text_call("PostWebMessageAsString", webMessageAsString);
    if (SUCCEEDED(hr) && page_) page_->send("post-string", {to_utf8(webMessageAsString)});
    return hr;
}

// The host's own process id stands in for the browser's, so it names a process that is running.
HRESULT WebviewImpl::get_BrowserProcessId(UINT32* value) {
    if (!value) return E_POINTER;
    *value = GetCurrentProcessId();
    return S_OK;
}

// No history is kept, so going back or forward is denied however many navigations took place.
HRESULT WebviewImpl::get_CanGoBack(BOOL* canGoBack) {
    if (!canGoBack) return E_POINTER;
    *canGoBack = FALSE;
    return S_OK;
}

HRESULT WebviewImpl::get_CanGoForward(BOOL* canGoForward) {
    if (!canGoForward) return E_POINTER;
    *canGoForward = FALSE;
    return S_OK;
}

HRESULT WebviewImpl::get_DocumentTitle(LPWSTR* title) {
    return co_task_copy(title_, title);
}

HRESULT WebviewImpl::get_ContainsFullScreenElement(BOOL* containsFullScreenElement) {
    if (!containsFullScreenElement) return E_POINTER;
    *containsFullScreenElement = FALSE;
    return S_OK;
}

// The filter is reported but not stored, and a closed webview accepts it too.
HRESULT WebviewImpl::AddWebResourceRequestedFilter(LPCWSTR uri,
                                                   COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    say("AddWebResourceRequestedFilter", {field(uri), std::to_string(context)});
    return uri ? S_OK : E_INVALIDARG;
}

HRESULT WebviewImpl::RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                      COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    say("RemoveWebResourceRequestedFilter", {field(uri), std::to_string(context)});
    return uri ? S_OK : E_INVALIDARG;
}

HRESULT WebviewImpl::get_CookieManager(ICoreWebView2CookieManager** cookieManager) {
    say("get_CookieManager");
    // Cleared before the closed check, so a refused caller finds null rather than an old pointer.
    if (cookieManager) *cookieManager = nullptr;
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    return make_cookie_manager(subject(), environment_->user_data_folder(), cookieManager);
}

// Still answers after closing, unlike get_Settings. The caller receives a reference of its own.
HRESULT WebviewImpl::get_Environment(ICoreWebView2Environment** environment) {
    say("get_Environment");
    if (!environment) return E_POINTER;
    *environment = com_ptr<EnvironmentImpl>(environment_).detach();
    return S_OK;
}

// Differs from Navigate in that no call is reported, source_ is left alone and the events are
// raised before this returns. Without a page the starting event is raised regardless of the
// setting; only completion depends on it.
void WebviewImpl::start_requested_navigation(const std::wstring& uri) {
    if (closed_) return;
    if (page_) {
        page_->send("navigate", {to_utf8(uri)});
        return;
    }
    const std::string nav = std::to_string(++last_navigation_id_);
    inject({"w", "navigation-starting", nav, to_utf8(uri)});
    if (auto_navigation()) inject({"w", "navigation-completed", nav, "1"});
}

// Event and count go in front of the extra fields: event "X" with 2 handlers and extra "a" reports
// X, 2, a.
void WebviewImpl::raised(const std::string& event, std::size_t handler_count,
                         std::vector<std::string> extra) const {
    extra.insert(extra.begin(), {event, std::to_string(handler_count)});
    say("raised", std::move(extra));
}

// The verb is the second field; the first is not examined here, which is why the methods above can
// pass a bare "w". A missing verb is looked up as an empty string.
void WebviewImpl::inject(const Fields& line) {
    const std::string verb = line.size() > 1 && line[1] ? *line[1] : "";
    if (closed_) {
        report({"standin", "error", "closed-webview", subject(), escape_field(verb)});
        return;
    }
    const Verb* found = find_verb(verb);
    // A verb that needs a page is reported as unknown while none is open, just like one the table
    // lacks.
    if (!found || (found->needs == VerbNeeds::page && !page_)) {
        report({"standin", "error", "unknown-event", subject(), escape_field(verb)});
        return;
    }
    // A host handler may release the last outside reference during the event; this one keeps the
    // object valid until the verb returns.
    com_ptr<WebviewImpl> keep(this);
    found->handle(*this, line);
}

} // namespace standin
