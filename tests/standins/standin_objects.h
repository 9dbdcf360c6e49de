// The stand-in's environment, controller, webview and settings objects. Each call
// the host makes is reported as one line "<subject> <method> <fields...>" on the
// control pipe; the webview also raises the events the test injects.
#pragma once

#include "browser_page.h"
#include "com_support.h"
#include "standin_accelerators.h"
#include "standin_host.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// Declares the COM objects a host talks to in place of the WebView2 runtime. Each combines
// com_object, for one interface chain, with Reporter, which puts the object's subject in front of
// its reports. A controller holds its webview, and the webview holds its environment and settings.
// add_ and remove_ methods funnel into subscribe and unsubscribe under a plain event name;
// injected lines reach the webview's inject on its own thread, and the verb code fetches handlers
// by that same name, calls them and reports through raised. Names must therefore agree between
// adding, removing and raising.
class WebviewImpl;

// Shared by every object that reports under one subject ("env", "w1", ...).
class Reporter {
  public:
    explicit Reporter(std::string subject) : subject_(std::move(subject)) {}
    const std::string& subject() const { return subject_; }
    // Takes the fields by value so it can put subject and method in front: under "w1", say("Stop",
    // {"x"}) reports the fields w1, Stop, x. Fields must already be escaped, because report joins
    // them as they are.
    void say(const std::string& method, std::vector<std::string> fields = {}) const {
        fields.insert(fields.begin(), {subject_, method});
        report(fields);
    }
    // Reports the attempt and fails it. It sees none of the call's arguments, so out parameters
    // stay unwritten and completion handlers are not called; the host has to go by the returned
    // E_NOTIMPL.
    HRESULT unsupported(const char* method) const {
        say(method, {"unsupported"});
        return E_NOTIMPL;
    }

  private:
    // Fixed at construction; no setter exists, so an object reports under one subject for its
    // whole life.
    std::string subject_;
};

// The environment is the host's starting point: controllers are requested from it, and each
// webview keeps a pointer back to it.
class EnvironmentImpl final : public com_object<ICoreWebView2Environment>, public Reporter {
  public:
    explicit EnvironmentImpl(std::wstring user_data_folder);
    // Returns a reference into this object, so it is valid only as long as the environment is.
    const std::wstring& user_data_folder() const { return user_data_folder_; }

    // ICoreWebView2Environment
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parentWindow,
        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
        ICoreWebView2WebResourceResponse** response) override;
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) override;
    // Refused without writing the token, so the host has no registration to remove later.
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
        ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override {
        return unsupported("add_NewBrowserVersionAvailable");
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
        return unsupported("remove_NewBrowserVersionAvailable");
    }

  private:
    std::wstring user_data_folder_;
};

// Settings3 derives from the earlier settings interfaces, so this one object implements all three
// levels.
class SettingsImpl final : public com_object<ICoreWebView2Settings3>, public Reporter {
  public:
    explicit SettingsImpl(int id);

// Defines a getter and setter over one slot of flags_. STANDIN_FLAG(IsScriptEnabled, 0) makes
// get_IsScriptEnabled call get_flag(0, value) and put_IsScriptEnabled call
// put_flag("put_IsScriptEnabled", 0, value). Only the setter passes its name along.
#define STANDIN_FLAG(name, index)                                                                  \
    HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override {                                   \
        return get_flag(index, value);                                                             \
    }                                                                                              \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override {                                    \
        return put_flag("put_" #name, index, value);                                               \
    }
    // Each index must be unique and below 10: a repeated one would make two settings share a
    // value, and a larger one would leave the array.
    STANDIN_FLAG(IsScriptEnabled, 0)
    STANDIN_FLAG(IsWebMessageEnabled, 1)
    STANDIN_FLAG(AreDefaultScriptDialogsEnabled, 2)
    STANDIN_FLAG(IsStatusBarEnabled, 3)
    STANDIN_FLAG(AreDevToolsEnabled, 4)
    STANDIN_FLAG(AreDefaultContextMenusEnabled, 5)
    STANDIN_FLAG(AreHostObjectsAllowed, 6)
    STANDIN_FLAG(IsZoomControlEnabled, 7)
    STANDIN_FLAG(IsBuiltInErrorPageEnabled, 8)
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override;
    // Takes the last slot; with 0 to 8 above, the ten elements of flags_ are used up, so another
    // flag needs a longer array and initializer.
    STANDIN_FLAG(AreBrowserAcceleratorKeysEnabled, 9)
#undef STANDIN_FLAG

  protected:
    bool answers(REFIID iid) override;

  private:
    // `index` comes from the STANDIN_FLAG lines, not from the host, so the range rests on those
    // lines.
    HRESULT get_flag(int index, BOOL* value) const;
    HRESULT put_flag(const char* method, int index, BOOL value);

    // All ten are written out because `{TRUE}` alone would set the first and leave the other nine
    // FALSE.
    BOOL flags_[10] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
    std::wstring user_agent_;
    // Has no default here, so the constructor has to set it.
    int version_;
};

// Methods the stand-in does not model: reported as "<method> unsupported", E_NOTIMPL.
#define STANDIN_UNSUPPORTED(method, ...)                                                           \
    HRESULT STDMETHODCALLTYPE method(__VA_ARGS__) override {                                       \
        return unsupported(#method);                                                               \
    }

class WebviewImpl final : public com_object<ICoreWebView2_18>, public Reporter {
  public:
    WebviewImpl(int id, EnvironmentImpl* environment);
    ~WebviewImpl() override;
    int id() const { return id_; }
    // Destroys the page at once, while the object itself may live on through references the host
    // still holds. After this page() returns null.
    void mark_closed() {
        closed_ = true;
        page_.reset();
    }
    // Browser mode: the page in the browser host, with its widget in `parent`.
    void open_page(HWND parent, RECT bounds);
    // Borrowed, and null when no page was opened or the webview has been closed. Check it on each
    // use instead of keeping it, since mark_closed frees the page.
    BrowserPage* page() const { return page_.get(); }
    // The host handed this webview to a page's new-window request: it loads the
    // requested page as the real runtime does, without a Navigate call.
    void start_requested_navigation(const std::wstring& uri);

    // What the injected verbs (verbs/) reach: the host's handlers of an event (a
    // copy, so a handler may unsubscribe while being called) and the report after
    // they ran.
    template <typename Handler> std::vector<com_ptr<Handler>> handlers(const char* event) const {
        // `event` must be the name the add_ method used, and Handler that event's interface:
        // subscribe receives handlers as plain IUnknown, so the compiler cannot check that the two
        // match.
        return events_.handlers<Handler>(event);
    }
    // "raised <event> <handler count> <extra...>"
    void raised(const std::string& event, std::size_t handler_count,
                std::vector<std::string> extra = {}) const;
    // Refers to the member itself; copy it if set_source or navigation_succeeded may run while it
    // is in use.
    const std::wstring& source() const { return source_; }
    // Changes the stored address only: no event is raised, and a pending navigation still replaces
    // it when it succeeds.
    void set_source(std::wstring uri) { source_ = std::move(uri); }
    // Raises nothing itself, so DocumentTitleChanged has to be raised separately, after this call.
    void set_title(std::wstring title) { title_ = std::move(title); }
    // The last navigation that started uncancelled becomes the source once one
    // completes successfully.
    void navigation_started(std::wstring uri) { pending_uri_ = std::move(uri); }
    // Start A, start B, then one success: the source becomes B, since the second start overwrote
    // A. The exchange empties the pending address, so another success without a new start leaves
    // the source as it is.
    void navigation_succeeded() {
        if (!pending_uri_.empty()) source_ = std::exchange(pending_uri_, L"");
    }

    // ICoreWebView2
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override;
    HRESULT STDMETHODCALLTYPE
    add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                           EventRegistrationToken* token) override {
        // The string is the key shared by this method, its remove_ partner and the code that
        // raises the event. A misspelling in one of them still compiles, but the handler is then
        // not found.
        return subscribe("NavigationStarting", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override {
        // The token goes along with the event name, so a token has to come back through the
        // remove_ method of the event it was issued for.
        return unsubscribe("NavigationStarting", token);
    }
    HRESULT STDMETHODCALLTYPE
    add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* eventHandler,
                       EventRegistrationToken* token) override {
        return subscribe("ContentLoading", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override {
        return unsubscribe("ContentLoading", token);
    }
    // The event's arguments do not carry the new address, so a handler reads get_Source; the
    // source has to be updated before handlers are called.
    HRESULT STDMETHODCALLTYPE
    add_SourceChanged(ICoreWebView2SourceChangedEventHandler* eventHandler,
                      EventRegistrationToken* token) override {
        return subscribe("SourceChanged", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) override {
        return unsubscribe("SourceChanged", token);
    }
    // Carries no state of its own: handlers ask get_CanGoBack and get_CanGoForward.
    HRESULT STDMETHODCALLTYPE
    add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* eventHandler,
                       EventRegistrationToken* token) override {
        return subscribe("HistoryChanged", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) override {
        return unsubscribe("HistoryChanged", token);
    }
    // The arguments tell success and error status but not the address. For get_Source to give the
    // new page inside a handler, navigation_succeeded has to run before the handlers do.
    HRESULT STDMETHODCALLTYPE
    add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                            EventRegistrationToken* token) override {
        return subscribe("NavigationCompleted", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override {
        return unsubscribe("NavigationCompleted", token);
    }
    // Uses the same handler interface as NavigationStarting, so the compiler cannot tell the two
    // apart; only the event name keeps frame navigations away from main-page handlers.
    HRESULT STDMETHODCALLTYPE
    add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                                EventRegistrationToken* token) override {
        return subscribe("FrameNavigationStarting", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE
    remove_FrameNavigationStarting(EventRegistrationToken token) override {
        return unsubscribe("FrameNavigationStarting", token);
    }
    // Shares its handler interface with NavigationCompleted in the same way, so the name string is
    // what separates them.
    HRESULT STDMETHODCALLTYPE
    add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                                 EventRegistrationToken* token) override {
        return subscribe("FrameNavigationCompleted", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE
    remove_FrameNavigationCompleted(EventRegistrationToken token) override {
        return unsubscribe("FrameNavigationCompleted", token);
    }
    HRESULT STDMETHODCALLTYPE
    add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* eventHandler,
                            EventRegistrationToken* token) override {
        return subscribe("ScriptDialogOpening", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) override {
        return unsubscribe("ScriptDialogOpening", token);
    }
    HRESULT STDMETHODCALLTYPE
    add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* eventHandler,
                            EventRegistrationToken* token) override {
        return subscribe("PermissionRequested", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override {
        return unsubscribe("PermissionRequested", token);
    }
    HRESULT STDMETHODCALLTYPE
    add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* eventHandler,
                      EventRegistrationToken* token) override {
        return subscribe("ProcessFailed", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override {
        return unsubscribe("ProcessFailed", token);
    }
    // The outcome, including the id of the new script, reaches the host through the completion
    // handler, not through the return value.
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR javaScript,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
    // Expects the id handed to the completion handler of AddScriptToExecuteOnDocumentCreated, not
    // the script text.
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
    // Results the test queued with script-result or script-error lines for this id are meant for
    // these calls: oldest first, one per call, and S_OK with "null" once the queue is empty.
    HRESULT STDMETHODCALLTYPE
    ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
    // The completion handler is not called, so a host that waits for it without checking the
    // return value waits in vain.
    HRESULT STDMETHODCALLTYPE
    CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                   ICoreWebView2CapturePreviewCompletedHandler*) override {
        return unsupported("CapturePreview");
    }
    HRESULT STDMETHODCALLTYPE Reload() override;
    // The argument is already JSON text, so a plain string has to come quoted;
    // PostWebMessageAsString takes the bare string.
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override;
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override;
    HRESULT STDMETHODCALLTYPE
    add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                           EventRegistrationToken* token) override {
        return subscribe("WebMessageReceived", handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
        return unsubscribe("WebMessageReceived", token);
    }
    // Fails at once and leaves the handler uncalled, as CapturePreview does.
    HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
        LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
        return unsupported("CallDevToolsProtocolMethod");
    }
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override;
    HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) override;
    HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) override;
    HRESULT STDMETHODCALLTYPE GoBack() override;
    HRESULT STDMETHODCALLTYPE GoForward() override;
    // The receiver pointer is not written, so the host must test the result before using it.
    HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
        LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**) override {
        return unsupported("GetDevToolsProtocolEventReceiver");
    }
    HRESULT STDMETHODCALLTYPE Stop() override;
    // A handler may supply a webview of its own for the new window. That webview is then told to
    // load the page through start_requested_navigation, since the host makes no Navigate call for
    // it.
    HRESULT STDMETHODCALLTYPE
    add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* eventHandler,
                           EventRegistrationToken* token) override {
        return subscribe("NewWindowRequested", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override {
        return unsubscribe("NewWindowRequested", token);
    }
    // The event brings no title with it; handlers read get_DocumentTitle, so set_title has to run
    // before they are called.
    HRESULT STDMETHODCALLTYPE
    add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* eventHandler,
                             EventRegistrationToken* token) override {
        return subscribe("DocumentTitleChanged", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override {
        return unsubscribe("DocumentTitleChanged", token);
    }
    // The host owns the returned string and frees it with CoTaskMemFree, as with the other LPWSTR
    // results here.
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
    HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, tagVARIANT*) override {
        return unsupported("AddHostObjectToScript");
    }
    HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override {
        return unsupported("RemoveHostObjectFromScript");
    }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
    // The event only says that something changed; handlers read get_ContainsFullScreenElement for
    // the present state.
    HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
        ICoreWebView2ContainsFullScreenElementChangedEventHandler* eventHandler,
        EventRegistrationToken* token) override {
        return subscribe("ContainsFullScreenElementChanged", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE
    remove_ContainsFullScreenElementChanged(EventRegistrationToken token) override {
        return unsubscribe("ContainsFullScreenElementChanged", token);
    }
    HRESULT STDMETHODCALLTYPE
    get_ContainsFullScreenElement(BOOL* containsFullScreenElement) override;
    HRESULT STDMETHODCALLTYPE
    add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* eventHandler,
                             EventRegistrationToken* token) override {
        return subscribe("WebResourceRequested", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override {
        return unsubscribe("WebResourceRequested", token);
    }
    // A filter is identified by address pattern and resource context together, so removing one
    // takes the same pair that added it.
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
        LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override;
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
        LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override;
    // Only a request from the page: whether to close is the host's decision, and subscribing does
    // not touch closed_.
    HRESULT STDMETHODCALLTYPE
    add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* eventHandler,
                             EventRegistrationToken* token) override {
        return subscribe("WindowCloseRequested", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) override {
        return unsubscribe("WindowCloseRequested", token);
    }
    // ICoreWebView2_2
    HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
        ICoreWebView2WebResourceResponseReceivedEventHandler* eventHandler,
        EventRegistrationToken* token) override {
        return subscribe("WebResourceResponseReceived", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE
    remove_WebResourceResponseReceived(EventRegistrationToken token) override {
        return unsubscribe("WebResourceResponseReceived", token);
    }
    // Refused, so navigations with custom headers or a body are not modelled; Navigate and
    // NavigateToString are the calls to use.
    HRESULT STDMETHODCALLTYPE
    NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest*) override {
        return unsupported("NavigateWithWebResourceRequest");
    }
    HRESULT STDMETHODCALLTYPE
    add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* eventHandler,
                         EventRegistrationToken* token) override {
        return subscribe("DOMContentLoaded", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) override {
        return unsubscribe("DOMContentLoaded", token);
    }
    HRESULT STDMETHODCALLTYPE
    get_CookieManager(ICoreWebView2CookieManager** cookieManager) override;
    // Follows the COM rule for returned interfaces: the host receives a reference of its own and
    // has to release it.
    HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) override;
    // ICoreWebView2_3
    HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler*) override {
        return unsupported("TrySuspend");
    }
    // Refused together with TrySuspend and get_IsSuspended, so a webview here has no suspended
    // state to leave.
    HRESULT STDMETHODCALLTYPE Resume() override { return unsupported("Resume"); }
    // Leaves the host's BOOL as it was, so its value means nothing after this call.
    HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL*) override {
        return unsupported("get_IsSuspended");
    }
    // Refused openly, so the host learns from the result that pages under a mapped host name will
    // not load.
    HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(
        LPCWSTR, LPCWSTR, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override {
        return unsupported("SetVirtualHostNameToFolderMapping");
    }
    HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR) override {
        return unsupported("ClearVirtualHostNameToFolderMapping");
    }
    // ICoreWebView2_4
    HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* eventHandler,
                                               EventRegistrationToken* token) override {
        return subscribe("FrameCreated", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override {
        return unsubscribe("FrameCreated", token);
    }
    // Handlers added here are of the type raise_download takes as a list; it calls them for
    // injected downloads and, in browser mode, for the page's real ones.
    HRESULT STDMETHODCALLTYPE
    add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* eventHandler,
                         EventRegistrationToken* token) override {
        return subscribe("DownloadStarting", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override {
        return unsubscribe("DownloadStarting", token);
    }
    // ICoreWebView2_5
    STANDIN_UNSUPPORTED(add_ClientCertificateRequested,
                        ICoreWebView2ClientCertificateRequestedEventHandler*,
                        EventRegistrationToken*)
    STANDIN_UNSUPPORTED(remove_ClientCertificateRequested, EventRegistrationToken)
    // ICoreWebView2_6
    STANDIN_UNSUPPORTED(OpenTaskManagerWindow)
    // ICoreWebView2_7
    HRESULT STDMETHODCALLTYPE PrintToPdf(LPCWSTR resultFilePath,
                                         ICoreWebView2PrintSettings* printSettings,
                                         ICoreWebView2PrintToPdfCompletedHandler* handler) override;
    // ICoreWebView2_8
    STANDIN_UNSUPPORTED(add_IsMutedChanged, ICoreWebView2IsMutedChangedEventHandler*,
                        EventRegistrationToken*)
    STANDIN_UNSUPPORTED(remove_IsMutedChanged, EventRegistrationToken)
    STANDIN_UNSUPPORTED(get_IsMuted, BOOL*)
    STANDIN_UNSUPPORTED(put_IsMuted, BOOL)
    STANDIN_UNSUPPORTED(add_IsDocumentPlayingAudioChanged,
                        ICoreWebView2IsDocumentPlayingAudioChangedEventHandler*,
                        EventRegistrationToken*)
    STANDIN_UNSUPPORTED(remove_IsDocumentPlayingAudioChanged, EventRegistrationToken)
    STANDIN_UNSUPPORTED(get_IsDocumentPlayingAudio, BOOL*)
    // ICoreWebView2_9
    STANDIN_UNSUPPORTED(add_IsDefaultDownloadDialogOpenChanged,
                        ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler*,
                        EventRegistrationToken*)
    STANDIN_UNSUPPORTED(remove_IsDefaultDownloadDialogOpenChanged, EventRegistrationToken)
    STANDIN_UNSUPPORTED(get_IsDefaultDownloadDialogOpen, BOOL*)
    STANDIN_UNSUPPORTED(OpenDefaultDownloadDialog)
    STANDIN_UNSUPPORTED(CloseDefaultDownloadDialog)
    STANDIN_UNSUPPORTED(get_DefaultDownloadDialogCornerAlignment,
                        COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT*)
    STANDIN_UNSUPPORTED(put_DefaultDownloadDialogCornerAlignment,
                        COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT)
    STANDIN_UNSUPPORTED(get_DefaultDownloadDialogMargin, POINT*)
    STANDIN_UNSUPPORTED(put_DefaultDownloadDialogMargin, POINT)
    // ICoreWebView2_10
    STANDIN_UNSUPPORTED(add_BasicAuthenticationRequested,
                        ICoreWebView2BasicAuthenticationRequestedEventHandler*,
                        EventRegistrationToken*)
    STANDIN_UNSUPPORTED(remove_BasicAuthenticationRequested, EventRegistrationToken)
    // ICoreWebView2_11
    STANDIN_UNSUPPORTED(CallDevToolsProtocolMethodForSession, LPCWSTR, LPCWSTR, LPCWSTR,
                        ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)
    HRESULT STDMETHODCALLTYPE
    add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* eventHandler,
                             EventRegistrationToken* token) override {
        // One of the few members of the later interfaces that is modelled, so it goes through
        // subscribe while its neighbours are refused.
        return subscribe("ContextMenuRequested", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ContextMenuRequested(EventRegistrationToken token) override {
        return unsubscribe("ContextMenuRequested", token);
    }
    // ICoreWebView2_12
    STANDIN_UNSUPPORTED(add_StatusBarTextChanged, ICoreWebView2StatusBarTextChangedEventHandler*,
                        EventRegistrationToken*)
    STANDIN_UNSUPPORTED(remove_StatusBarTextChanged, EventRegistrationToken)
    STANDIN_UNSUPPORTED(get_StatusBarText, LPWSTR*)
    // ICoreWebView2_13
    STANDIN_UNSUPPORTED(get_Profile, ICoreWebView2Profile**)
    // ICoreWebView2_14
    STANDIN_UNSUPPORTED(add_ServerCertificateErrorDetected,
                        ICoreWebView2ServerCertificateErrorDetectedEventHandler*,
                        EventRegistrationToken*)
    STANDIN_UNSUPPORTED(remove_ServerCertificateErrorDetected, EventRegistrationToken)
    STANDIN_UNSUPPORTED(ClearServerCertificateErrorActions,
                        ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler*)
    // ICoreWebView2_15
    STANDIN_UNSUPPORTED(add_FaviconChanged, ICoreWebView2FaviconChangedEventHandler*,
                        EventRegistrationToken*)
    STANDIN_UNSUPPORTED(remove_FaviconChanged, EventRegistrationToken)
    STANDIN_UNSUPPORTED(get_FaviconUri, LPWSTR*)
    STANDIN_UNSUPPORTED(GetFavicon, COREWEBVIEW2_FAVICON_IMAGE_FORMAT,
                        ICoreWebView2GetFaviconCompletedHandler*)
    // ICoreWebView2_16
    STANDIN_UNSUPPORTED(Print, ICoreWebView2PrintSettings*, ICoreWebView2PrintCompletedHandler*)
    STANDIN_UNSUPPORTED(ShowPrintUI, COREWEBVIEW2_PRINT_DIALOG_KIND)
    STANDIN_UNSUPPORTED(PrintToPdfStream, ICoreWebView2PrintSettings*,
                        ICoreWebView2PrintToPdfStreamCompletedHandler*)
    // ICoreWebView2_17
    STANDIN_UNSUPPORTED(PostSharedBufferToScript, ICoreWebView2SharedBuffer*,
                        COREWEBVIEW2_SHARED_BUFFER_ACCESS, LPCWSTR)
    // ICoreWebView2_18
    HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(
        ICoreWebView2LaunchingExternalUriSchemeEventHandler* eventHandler,
        EventRegistrationToken* token) override {
        // Without this event the object could stop at a lower interface; it is the only addition
        // of ICoreWebView2_18.
        return subscribe("LaunchingExternalUriScheme", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE
    remove_LaunchingExternalUriScheme(EventRegistrationToken token) override {
        return unsubscribe("LaunchingExternalUriScheme", token);
    }

  protected:
    // Overrides a hook of com_object that is asked about one interface id at a time.
    bool answers(REFIID iid) override;

  private:
    // The common end of the add_ methods. It takes IUnknown because each event has its own handler
    // interface, and gives back through `token` what unsubscribe needs besides the event name.
    HRESULT subscribe(const char* event, IUnknown* handler, EventRegistrationToken* token);
    HRESULT unsubscribe(const char* event, EventRegistrationToken token);
    // For calls whose one argument is a string; `method` is passed in because the callee cannot
    // know which interface method was called.
    HRESULT text_call(const char* method, LPCWSTR text);
    // The counterpart of text_call for methods without arguments.
    HRESULT plain_call(const char* method);
    // Runs the handler the verb table has for an injected line (on this object's
    // thread).
    void inject(const std::vector<std::optional<std::string>>& line);

    // The number in the subject "w<id>", and the key under which the process-wide registry and
    // script results are kept.
    int id_;
    int version_;
    // Set by mark_closed. It is needed because host references can keep the object alive after its
    // controller has closed.
    bool closed_ = false;
    // Holds a reference, so the environment stays usable for this webview even after the host has
    // released its own pointer.
    com_ptr<EnvironmentImpl> environment_;
    // Kept for the webview's lifetime, so flags the host changed do not vanish when it releases
    // its settings pointer.
    com_ptr<SettingsImpl> settings_;
    // Holds the webview's own events only; zoom, focus and accelerator events are in the
    // controller's separate table.
    EventTable events_;
    // A new webview has an address before any navigation, so get_Source has something to answer
    // from the start.
    std::wstring source_ = L"about:blank";
    std::wstring title_;
    // Keyed by wide strings because that is the form in which the host passes script ids back for
    // removal.
    std::map<std::wstring, std::wstring> document_scripts_;
    int last_script_id_ = 0;
    int last_navigation_id_ = 0;
    // Empty means that no uncancelled start is waiting; navigation_succeeded relies on this to
    // leave source_ alone.
    std::wstring pending_uri_;
    // Sole owner of the page. As the last member it is destroyed first, while the members above,
    // including the event table and environment, still exist.
    std::unique_ptr<BrowserPage> page_;
};

#undef STANDIN_UNSUPPORTED

// ZELKOR_STANDIN_RASTERIZATION_SCALE, else 1.
double initial_rasterization_scale();

// Implements the controller chain up to ICoreWebView2Controller3: window-side state such as
// bounds, zoom, scale and visibility lives here, page-side state in the webview it holds. Both
// report, and each has its own closed flag and event table.
class ControllerImpl final : public com_object<ICoreWebView2Controller3>, public Reporter {
  public:
    // `id` is the number the webview goes by, so controller and webview can be matched in the
    // reports.
    ControllerImpl(int id, HWND parent, EnvironmentImpl* environment);

    // ICoreWebView2Controller
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override;
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override;
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) override;
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) override;
    // The event does not carry the new factor; handlers read get_ZoomFactor, so zoom_ has to be
    // updated before they are called.
    HRESULT STDMETHODCALLTYPE
    add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* eventHandler,
                          EventRegistrationToken* token) override {
        return subscribe("ZoomFactorChanged", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override {
        return unsubscribe("ZoomFactorChanged", token);
    }
    // Changes both values in one call, so the host need not pass through a state with new bounds
    // and old zoom.
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) override;
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
    HRESULT STDMETHODCALLTYPE
    add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* eventHandler,
                           EventRegistrationToken* token) override {
        return subscribe("MoveFocusRequested", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) override {
        return unsubscribe("MoveFocusRequested", token);
    }
    // GotFocus and LostFocus share one handler interface, so a swapped name would compile and
    // deliver the opposite event.
    HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* eventHandler,
                                           EventRegistrationToken* token) override {
        return subscribe("GotFocus", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override {
        return unsubscribe("GotFocus", token);
    }
    HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* eventHandler,
                                            EventRegistrationToken* token) override {
        return subscribe("LostFocus", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override {
        return unsubscribe("LostFocus", token);
    }
    // Belongs to the controller rather than the webview, so its handlers are found in this class's
    // table and not through WebviewImpl::handlers.
    HRESULT STDMETHODCALLTYPE
    add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* eventHandler,
                              EventRegistrationToken* token) override {
        return subscribe("AcceleratorKeyPressed", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
        return unsubscribe("AcceleratorKeyPressed", token);
    }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override;
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override;
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
    // The host may still hold the webview or this controller afterwards, which is why both keep a
    // closed flag instead of relying on destruction.
    HRESULT STDMETHODCALLTYPE Close() override;
    // Hands out a reference the host must release; the webview can thus outlive the controller.
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override;
    // ICoreWebView2Controller2
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) override;
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override;
    // ICoreWebView2Controller3
    HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) override;
    HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) override;
    HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) override;
    // Handlers read get_RasterizationScale for the new value, as the event brings none, so the
    // stored scale has to change first.
    HRESULT STDMETHODCALLTYPE
    add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler* eventHandler,
                                  EventRegistrationToken* token) override {
        return subscribe("RasterizationScaleChanged", eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE
    remove_RasterizationScaleChanged(EventRegistrationToken token) override {
        return unsubscribe("RasterizationScaleChanged", token);
    }
    HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) override;
    HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) override;

  protected:
    // The same hook as in WebviewImpl, here for the controller interfaces.
    bool answers(REFIID iid) override;

  private:
    // Same shape as the webview's subscribe but for this object's table: a handler added here
    // cannot be found or removed through the webview, whatever its event name.
    HRESULT subscribe(const char* event, IUnknown* handler, EventRegistrationToken* token);
    HRESULT unsubscribe(const char* event, EventRegistrationToken token);
    bool closed_check(const char* method) const;

    // Like the webview's, it has no default and depends on the constructor.
    int version_;
    // The host's window, not owned: the class declares no destructor that would destroy it.
    HWND parent_;
    bool closed_ = false;
    // A BOOL, like the other flags the host reads through BOOL pointers; a controller starts out
    // visible.
    BOOL visible_ = TRUE;
    // All zero until set, so a new controller covers no area.
    RECT bounds_{};
    double zoom_ = 1.0;
    // Evaluated when a controller is constructed, so a set-env line that changes the variable
    // affects only controllers made later. This use is also why the function is declared ahead of
    // the class.
    double rasterization_scale_ = initial_rasterization_scale();
    BOOL detect_scale_changes_ = TRUE;
    // In this mode bounds are physical pixels whatever the scale: at 1.5 a width of 300 stays 300,
    // while the scaled mode would make it 450.
    COREWEBVIEW2_BOUNDS_MODE bounds_mode_ = COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS;
    // The members are in the order A, R, G, B, so this is opaque white.
    COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
    // Held by its implementation type, because open_page and mark_closed are not part of the COM
    // interface.
    com_ptr<WebviewImpl> webview_;
    EventTable events_;
    std::unique_ptr<KeyWidget> keys_; // scripted mode with ZELKOR_STANDIN_KEY_WIDGET
};

} // namespace standin
