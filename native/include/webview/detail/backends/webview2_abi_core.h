// Environment, options, controller, webview and settings interfaces.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "webview2_abi_types.h"

// The trailing number on each method is its absolute vtable index.

// Environment and its options (the options object is implemented by the host)

struct ICoreWebView2Environment : public IUnknown {
    // Slots 0 to 2 belong to the inherited IUnknown methods, so the first new method in a direct
    // IUnknown child is 3. Calls go through that position rather than the name: reordering,
    // removing or inserting a virtual, even a destructor, would make later calls land on the wrong
    // function. Creation is asynchronous; the HRESULT only says whether the request was accepted,
    // and the controller or the failure arrives in the handler, which needs the calling thread to
    // keep pumping messages.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parentWindow,
        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0; // 3
    // Builds a response object without sending anything; it takes effect when a
    // WebResourceRequested handler assigns it to its event arguments. The headers are one string
    // with a line per header, not an array. The caller owns the reference returned through the
    // last parameter and must release it.
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
        ICoreWebView2WebResourceResponse** response) = 0;                                // 4
    // The returned string is allocated with the COM task allocator, and the caller frees it with
    // CoTaskMemFree. The same ownership applies to the other LPWSTR* getters that the runtime
    // implements in these interfaces.
    virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0; // 5
    // Each add_ method here fills a token that identifies one registration, and the matching
    // remove_ method needs that same token. Registering two handlers gives two tokens, so both
    // must be kept if both are to be removed.
    virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
        ICoreWebView2NewBrowserVersionAvailableEventHandler* eventHandler,
        EventRegistrationToken* token) = 0; // 6
    // The token is a small struct passed by value, not by pointer. Its size is part of the calling
    // convention, so changing this parameter's type would break the binary call even though the
    // slot stays the same.
    virtual HRESULT STDMETHODCALLTYPE
    remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0; // 7
};

// Here the direction of calls is reversed: the runtime calls the getters on an object written by
// the host. The host class must therefore implement every slot in this order with the stated
// calling convention, and answer QueryInterface and reference counting like any other COM object.
struct ICoreWebView2EnvironmentOptions : public IUnknown {
    // Because the caller frees the result, a host implementation has to return a fresh
    // CoTaskMemAlloc copy. Handing out a pointer to a member string or a literal would make the
    // caller free memory that the task allocator does not own.
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;     // 3
    // The input is borrowed for the duration of the call, so an implementation that keeps the
    // value must copy it. Options are consumed when the environment is created; setting them
    // afterwards does not alter an environment that already exists.
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;     // 4
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;                       // 5
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;                       // 6
    // A version string, not a number, that tells the loader which runtime version the host expects
    // to be compatible with. It follows the same allocation rule as the other string getters.
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0; // 7
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0; // 8
    // BOOL is a 4-byte int, unlike the 1-byte C++ bool. Implementing this with a bool* would write
    // only part of the caller's variable.
    virtual HRESULT STDMETHODCALLTYPE
    get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE
    put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0; // 10
};

// Controller: owns the child window that hosts the page

struct ICoreWebView2Controller : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;     // 3
    // Hiding the controller lets the page stop rendering, and it is also the precondition for
    // TrySuspend. The parent window's minimise and restore do not set this flag, so the host
    // forwards those changes itself.
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;      // 4
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;           // 5
    // The rectangle is relative to the parent window's client area and holds edges, not a size:
    // left 10, right 810 means a width of 800. The webview does not follow the parent's size on
    // its own, so the host calls this when the parent is resized.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;            // 6
    virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0; // 7
    // A factor, not a percentage: 1.5 shows the page at 150%. It works independently of
    // IsZoomControlEnabled, which governs zooming by the user.
    virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE
    add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* eventHandler,
                          EventRegistrationToken* token) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE
    remove_ZoomFactorChanged(EventRegistrationToken token) = 0; // 10
    // Applies both values in one step, so the page is not laid out once with the new bounds and
    // the old zoom. Calling put_Bounds and put_ZoomFactor separately can show that intermediate
    // state.
    virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds,
                                                             double zoomFactor) = 0;        // 11
    // Moves keyboard focus into the page. The reason tells the page whether to focus its first
    // element, its last element or whatever had focus before, which keeps Tab and Shift+Tab order
    // sensible across the window boundary.
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0; // 12
    // The opposite direction to MoveFocus: raised when the user tabs out of the page, so that the
    // host can focus its own next or previous control.
    virtual HRESULT STDMETHODCALLTYPE
    add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0; // 13
    virtual HRESULT STDMETHODCALLTYPE
    remove_MoveFocusRequested(EventRegistrationToken token) = 0; // 14
    virtual HRESULT STDMETHODCALLTYPE
    add_GotFocus(ICoreWebView2FocusChangedEventHandler* eventHandler,
                 EventRegistrationToken* token) = 0;                                     // 15
    virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0; // 16
    virtual HRESULT STDMETHODCALLTYPE
    add_LostFocus(ICoreWebView2FocusChangedEventHandler* eventHandler,
                  EventRegistrationToken* token) = 0;                                     // 17
    virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0; // 18
    // Lets the host see accelerator keys while the page has focus, when its own message loop would
    // not receive them as ordinary window messages.
    virtual HRESULT STDMETHODCALLTYPE
    add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* eventHandler,
                              EventRegistrationToken* token) = 0; // 19
    virtual HRESULT STDMETHODCALLTYPE
    remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;                       // 20
    virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;           // 21
    // Moves the webview to another host window. Bounds are then relative to the new parent's
    // client area, so they usually need setting again.
    virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;            // 22
    // Moving the parent does not change the child's client-relative bounds, so put_Bounds is not a
    // substitute. This call lets popups and other screen-positioned elements follow the window.
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;            // 23
    // Shuts the webview down explicitly rather than waiting for the last Release. Pointers to the
    // webview may still be held afterwards, but calls on them can fail, so finish any work that
    // needs the page first.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                        // 24
    // The controller and the webview are separate objects, and this is the link from one to the
    // other. It returns an owned reference that must be released. As slot 25, its entry lies 25 *
    // 8 = 200 bytes into the vtable in a 64-bit process and 25 * 4 = 100 bytes in a 32-bit one.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0; // 25
};

// Single inheritance keeps the base slots 3 to 25 as a prefix, so numbering continues at 26. A
// pointer to this type can be used as its base, but going the other way needs QueryInterface,
// which fails on a runtime without this extension.
struct ICoreWebView2Controller2 : public ICoreWebView2Controller {
    virtual HRESULT STDMETHODCALLTYPE
    get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) = 0; // 26
    // The colour is passed by value and shows where the page paints no background and before
    // content loads. Alpha may be 0 for transparent or 255 for opaque; values in between are
    // rejected.
    virtual HRESULT STDMETHODCALLTYPE
    put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) = 0; // 27
};

struct ICoreWebView2Controller3 : public ICoreWebView2Controller2 {
    virtual HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) = 0;            // 28
    // The scale combines monitor DPI and text scaling, and is separate from the zoom factor. While
    // monitor scale detection is on, the runtime can overwrite a value set here, so a host that
    // manages scale itself turns detection off first.
    virtual HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) = 0;             // 29
    virtual HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) = 0; // 30
    virtual HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) = 0;  // 31
    virtual HRESULT STDMETHODCALLTYPE
    add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler* eventHandler,
                                  EventRegistrationToken* token) = 0; // 32
    virtual HRESULT STDMETHODCALLTYPE
    remove_RasterizationScaleChanged(EventRegistrationToken token) = 0; // 33
    virtual HRESULT STDMETHODCALLTYPE
    get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) = 0;                                  // 34
    // Decides how the numbers in put_Bounds are read: as raw pixels, or as units multiplied by the
    // rasterization scale. In the scaled mode a width of 800 at scale 1.5 covers 1200 physical
    // pixels, so changing the mode without revisiting the bounds changes the apparent size.
    virtual HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) = 0; // 35
};

// The webview and its versioned extensions (each obtained by QueryInterface)

struct ICoreWebView2 : public IUnknown {
    // Returns the base settings interface as an owned reference. The later settings interfaces are
    // reached by calling QueryInterface on this object, not on the webview.
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;                        // 4
    // Returns once navigation has been requested, not when the page is loaded; success or failure
    // of the load is reported through NavigationCompleted. The URI needs a scheme, so a bare host
    // name is refused.
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;                          // 5
    // Loads markup directly instead of fetching a URI, so relative links in the markup have no
    // site to resolve against. There is a size limit on the string; large content is better served
    // through a virtual host or a resource handler.
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;          // 6
    virtual HRESULT STDMETHODCALLTYPE
    add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0; // 7
    virtual HRESULT STDMETHODCALLTYPE
    remove_NavigationStarting(EventRegistrationToken token) = 0; // 8
    virtual HRESULT STDMETHODCALLTYPE
    add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* eventHandler,
                       EventRegistrationToken* token) = 0;                                     // 9
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0; // 10
    virtual HRESULT STDMETHODCALLTYPE
    add_SourceChanged(ICoreWebView2SourceChangedEventHandler* eventHandler,
                      EventRegistrationToken* token) = 0;                                     // 11
    virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0; // 12
    virtual HRESULT STDMETHODCALLTYPE
    add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* eventHandler,
                       EventRegistrationToken* token) = 0;                                     // 13
    virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0; // 14
    // Raised for failed and cancelled navigations as well as successful ones, so a handler has to
    // inspect the event arguments before treating the page as loaded.
    virtual HRESULT STDMETHODCALLTYPE
    add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                            EventRegistrationToken* token) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE
    remove_NavigationCompleted(EventRegistrationToken token) = 0; // 16
    // Uses the same handler type as NavigationStarting but covers frames inside the page. One
    // handler object registered for both events cannot tell them apart by type.
    virtual HRESULT STDMETHODCALLTYPE
    add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                                EventRegistrationToken* token) = 0; // 17
    virtual HRESULT STDMETHODCALLTYPE
    remove_FrameNavigationStarting(EventRegistrationToken token) = 0; // 18
    virtual HRESULT STDMETHODCALLTYPE
    add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                                 EventRegistrationToken* token) = 0; // 19
    virtual HRESULT STDMETHODCALLTYPE
    remove_FrameNavigationCompleted(EventRegistrationToken token) = 0; // 20
    // Raised only when the default script dialogs are switched off in the settings; otherwise the
    // browser shows its own dialog.
    virtual HRESULT STDMETHODCALLTYPE
    add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* eventHandler,
                            EventRegistrationToken* token) = 0; // 21
    virtual HRESULT STDMETHODCALLTYPE
    remove_ScriptDialogOpening(EventRegistrationToken token) = 0; // 22
    virtual HRESULT STDMETHODCALLTYPE
    add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* eventHandler,
                            EventRegistrationToken* token) = 0; // 23
    virtual HRESULT STDMETHODCALLTYPE
    remove_PermissionRequested(EventRegistrationToken token) = 0; // 24
    virtual HRESULT STDMETHODCALLTYPE
    add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* eventHandler,
                      EventRegistrationToken* token) = 0;                                     // 25
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0; // 26
    // Registers script to run in each new document before the page's own scripts. It does not
    // affect the document already loaded, and registration is asynchronous: a navigation that
    // depends on the script should start after the handler reports success. The handler also
    // receives the id string needed for removal.
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR javaScript,
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;       // 27
    // Takes the id delivered to the completion handler, not the script text. Documents in which
    // the script has already run are not undone.
    virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0; // 28
    // Runs once in the current document, so its effects are lost on navigation. The result reaches
    // the handler as JSON: a script evaluating to the string abc yields "abc" with its quotes, and
    // 1 + 2 yields 3. Blocking the UI thread to wait for the handler deadlocks, because that
    // thread must deliver it.
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(
        LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0; // 29
    // The image is written to the caller's stream asynchronously, so the contents are complete
    // only when the handler runs. The stream position is then after the written data, and a reader
    // has to seek back first.
    virtual HRESULT STDMETHODCALLTYPE
    CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream,
                   ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;                 // 30
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;                                           // 31
    // The text must be valid JSON, which the page receives as a parsed value. The string variant
    // below delivers the same text unparsed: {"a":1} arrives here as an object and there as a
    // string of seven characters.
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;     // 32
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0; // 33
    // Receives what the page sends with window.chrome.webview.postMessage. Nothing arrives while
    // IsWebMessageEnabled is off, and messages are not held for later, so register before
    // navigating to a page that posts early.
    virtual HRESULT STDMETHODCALLTYPE
    add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                           EventRegistrationToken* token) = 0; // 34
    virtual HRESULT STDMETHODCALLTYPE
    remove_WebMessageReceived(EventRegistrationToken token) = 0; // 35
    // Parameters go in as a JSON object and the result comes back as JSON through the handler. A
    // protocol event, by contrast, is received through GetDevToolsProtocolEventReceiver.
    virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
        LPCWSTR methodName, LPCWSTR parametersAsJson,
        ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;  // 36
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;  // 37
    virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;       // 38
    virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0; // 39
    virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;                             // 40
    virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;                          // 41
    virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
        LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0; // 42
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;                                      // 43
    virtual HRESULT STDMETHODCALLTYPE
    add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0; // 44
    virtual HRESULT STDMETHODCALLTYPE
    remove_NewWindowRequested(EventRegistrationToken token) = 0; // 45
    virtual HRESULT STDMETHODCALLTYPE
    add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* eventHandler,
                             EventRegistrationToken* token) = 0; // 46
    virtual HRESULT STDMETHODCALLTYPE
    remove_DocumentTitleChanged(EventRegistrationToken token) = 0;          // 47
    virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0; // 48
    // Exposes a COM object to page script under the given name; the VARIANT normally carries an
    // IDispatch pointer. Script can then invoke its methods, so exposure is worth limiting to
    // pages meant to use it, for example by removing the object before navigating elsewhere.
    virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name,
                                                            tagVARIANT* object) = 0; // 49
    virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;  // 50
    virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;                      // 51
    virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
        ICoreWebView2ContainsFullScreenElementChangedEventHandler* eventHandler,
        EventRegistrationToken* token) = 0; // 52
    virtual HRESULT STDMETHODCALLTYPE
    remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0; // 53
    virtual HRESULT STDMETHODCALLTYPE
    get_ContainsFullScreenElement(BOOL* containsFullScreenElement) = 0; // 54
    // Registering the handler alone produces no events. At least one filter must match the
    // request, so this works as a pair with AddWebResourceRequestedFilter.
    virtual HRESULT STDMETHODCALLTYPE
    add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* eventHandler,
                             EventRegistrationToken* token) = 0; // 55
    virtual HRESULT STDMETHODCALLTYPE
    remove_WebResourceRequested(EventRegistrationToken token) = 0; // 56
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
        LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0; // 57
    // Pass the same URI pattern and resource context that were used when adding the filter; the
    // pair identifies it, and no token is involved.
    virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
        LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0; // 58
    virtual HRESULT STDMETHODCALLTYPE
    add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* eventHandler,
                             EventRegistrationToken* token) = 0; // 59
    virtual HRESULT STDMETHODCALLTYPE
    remove_WindowCloseRequested(EventRegistrationToken token) = 0; // 60
};

// The first extension starts at slot 61, straight after the base interface's 60. Each later
// version derives from the one before, so its first slot depends on every earlier declaration: one
// method added here would shift all versions through ICoreWebView2_18.
struct ICoreWebView2_2 : public ICoreWebView2 {
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
        ICoreWebView2WebResourceResponseReceivedEventHandler* eventHandler,
        EventRegistrationToken* token) = 0; // 61
    virtual HRESULT STDMETHODCALLTYPE
    remove_WebResourceResponseReceived(EventRegistrationToken token) = 0; // 62
    // Unlike Navigate, this accepts a request object, so the navigation can carry a method,
    // headers and a body.
    virtual HRESULT STDMETHODCALLTYPE
    NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) = 0; // 63
    // Comes once the HTML is parsed, before images and other subresources need be finished, and so
    // earlier than NavigationCompleted.
    virtual HRESULT STDMETHODCALLTYPE
    add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* eventHandler,
                         EventRegistrationToken* token) = 0; // 64
    virtual HRESULT STDMETHODCALLTYPE
    remove_DOMContentLoaded(EventRegistrationToken token) = 0; // 65
    virtual HRESULT STDMETHODCALLTYPE
    get_CookieManager(ICoreWebView2CookieManager** cookieManager) = 0; // 66
    virtual HRESULT STDMETHODCALLTYPE
    get_Environment(ICoreWebView2Environment** environment) = 0; // 67
};

struct ICoreWebView2_3 : public ICoreWebView2_2 {
    // The controller must be invisible first, otherwise the call fails. Even then suspension is
    // only attempted, and the handler reports whether it succeeded.
    virtual HRESULT STDMETHODCALLTYPE
    TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) = 0;         // 68
    // Needed when the page should run again while still hidden; making the controller visible
    // resumes it automatically.
    virtual HRESULT STDMETHODCALLTYPE Resume() = 0;                           // 69
    virtual HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* isSuspended) = 0; // 70
    // Serves files from a local folder as if they came from the named host, which gives local
    // pages a normal web origin instead of a file URI. The access kind controls whether other
    // origins may load those files.
    virtual HRESULT STDMETHODCALLTYPE
    SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folderPath,
                                      COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) = 0; // 71
    virtual HRESULT STDMETHODCALLTYPE
    ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) = 0; // 72
};

struct ICoreWebView2_4 : public ICoreWebView2_3 {
    virtual HRESULT STDMETHODCALLTYPE
    add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* eventHandler,
                     EventRegistrationToken* token) = 0;                                     // 73
    virtual HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) = 0; // 74
    virtual HRESULT STDMETHODCALLTYPE
    add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* eventHandler,
                         EventRegistrationToken* token) = 0; // 75
    virtual HRESULT STDMETHODCALLTYPE
    remove_DownloadStarting(EventRegistrationToken token) = 0; // 76
};

struct ICoreWebView2_5 : public ICoreWebView2_4 {
    virtual HRESULT STDMETHODCALLTYPE add_ClientCertificateRequested(
        ICoreWebView2ClientCertificateRequestedEventHandler* eventHandler,
        EventRegistrationToken* token) = 0; // 77
    virtual HRESULT STDMETHODCALLTYPE
    remove_ClientCertificateRequested(EventRegistrationToken token) = 0; // 78
};

struct ICoreWebView2_6 : public ICoreWebView2_5 {
    virtual HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() = 0; // 79
};

// Adds the single slot 80. The handler receives both an HRESULT and a success flag, so a completed
// call is not by itself proof that the file was written. Null print settings select the defaults.
struct ICoreWebView2_7 : public ICoreWebView2_6 {
    virtual HRESULT STDMETHODCALLTYPE
    PrintToPdf(LPCWSTR ResultFilePath, ICoreWebView2PrintSettings* printSettings,
               ICoreWebView2PrintToPdfCompletedHandler* handler) = 0; // 80
};

struct ICoreWebView2_8 : public ICoreWebView2_7 {
    virtual HRESULT STDMETHODCALLTYPE
    add_IsMutedChanged(ICoreWebView2IsMutedChangedEventHandler* eventHandler,
                       EventRegistrationToken* token) = 0;                                     // 81
    virtual HRESULT STDMETHODCALLTYPE remove_IsMutedChanged(EventRegistrationToken token) = 0; // 82
    virtual HRESULT STDMETHODCALLTYPE get_IsMuted(BOOL* value) = 0;                            // 83
    // Muting silences output without pausing playback, so get_IsDocumentPlayingAudio can still
    // return TRUE while this is set.
    virtual HRESULT STDMETHODCALLTYPE put_IsMuted(BOOL value) = 0;                             // 84
    virtual HRESULT STDMETHODCALLTYPE add_IsDocumentPlayingAudioChanged(
        ICoreWebView2IsDocumentPlayingAudioChangedEventHandler* eventHandler,
        EventRegistrationToken* token) = 0; // 85
    virtual HRESULT STDMETHODCALLTYPE
    remove_IsDocumentPlayingAudioChanged(EventRegistrationToken token) = 0;        // 86
    virtual HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio(BOOL* value) = 0; // 87
};

struct ICoreWebView2_9 : public ICoreWebView2_8 {
    virtual HRESULT STDMETHODCALLTYPE add_IsDefaultDownloadDialogOpenChanged(
        ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler* handler,
        EventRegistrationToken* token) = 0; // 88
    virtual HRESULT STDMETHODCALLTYPE
    remove_IsDefaultDownloadDialogOpenChanged(EventRegistrationToken token) = 0;        // 89
    virtual HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen(BOOL* value) = 0; // 90
    virtual HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() = 0;                  // 91
    virtual HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() = 0;                 // 92
    virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogCornerAlignment(
        COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT* value) = 0; // 93
    virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogCornerAlignment(
        COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT value) = 0;                // 94
    virtual HRESULT STDMETHODCALLTYPE get_DefaultDownloadDialogMargin(POINT* value) = 0; // 95
    // The margin is measured from the corner chosen by the alignment property, so the same POINT
    // gives a different position after the alignment changes.
    virtual HRESULT STDMETHODCALLTYPE put_DefaultDownloadDialogMargin(POINT value) = 0;  // 96
};

struct ICoreWebView2_10 : public ICoreWebView2_9 {
    virtual HRESULT STDMETHODCALLTYPE add_BasicAuthenticationRequested(
        ICoreWebView2BasicAuthenticationRequestedEventHandler* eventHandler,
        EventRegistrationToken* token) = 0; // 97
    virtual HRESULT STDMETHODCALLTYPE
    remove_BasicAuthenticationRequested(EventRegistrationToken token) = 0; // 98
};

struct ICoreWebView2_11 : public ICoreWebView2_10 {
    // Differs from slot 36 by the session id, which directs the call at one attached target, such
    // as a frame or worker. It has its own name rather than being an overload, and both share one
    // completion handler type.
    virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethodForSession(
        LPCWSTR sessionId, LPCWSTR methodName, LPCWSTR parametersAsJson,
        ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0; // 99
    virtual HRESULT STDMETHODCALLTYPE
    add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* eventHandler,
                             EventRegistrationToken* token) = 0; // 100
    virtual HRESULT STDMETHODCALLTYPE
    remove_ContextMenuRequested(EventRegistrationToken token) = 0; // 101
};

struct ICoreWebView2_12 : public ICoreWebView2_11 {
    virtual HRESULT STDMETHODCALLTYPE
    add_StatusBarTextChanged(ICoreWebView2StatusBarTextChangedEventHandler* eventHandler,
                             EventRegistrationToken* token) = 0; // 102
    virtual HRESULT STDMETHODCALLTYPE
    remove_StatusBarTextChanged(EventRegistrationToken token) = 0;          // 103
    virtual HRESULT STDMETHODCALLTYPE get_StatusBarText(LPWSTR* value) = 0; // 104
};

// A single-method version still needs its own type, since each interface has its own identity for
// QueryInterface; merging it into a neighbour would change which runtimes could satisfy the
// request.
struct ICoreWebView2_13 : public ICoreWebView2_12 {
    virtual HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** value) = 0; // 105
};

struct ICoreWebView2_14 : public ICoreWebView2_13 {
    virtual HRESULT STDMETHODCALLTYPE add_ServerCertificateErrorDetected(
        ICoreWebView2ServerCertificateErrorDetectedEventHandler* eventHandler,
        EventRegistrationToken* token) = 0; // 106
    virtual HRESULT STDMETHODCALLTYPE
    remove_ServerCertificateErrorDetected(EventRegistrationToken token) = 0; // 107
    // Forgets earlier decisions to accept certificate errors, so that later requests to those
    // servers raise the event again. The work is asynchronous and finishes at the handler.
    virtual HRESULT STDMETHODCALLTYPE ClearServerCertificateErrorActions(
        ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler* handler) = 0; // 108
};

struct ICoreWebView2_15 : public ICoreWebView2_14 {
    virtual HRESULT STDMETHODCALLTYPE
    add_FaviconChanged(ICoreWebView2FaviconChangedEventHandler* eventHandler,
                       EventRegistrationToken* token) = 0; // 109
    virtual HRESULT STDMETHODCALLTYPE
    remove_FaviconChanged(EventRegistrationToken token) = 0;             // 110
    virtual HRESULT STDMETHODCALLTYPE get_FaviconUri(LPWSTR* value) = 0; // 111
    // Delivers the image as a stream in the requested format through the handler, while
    // get_FaviconUri gives only its address.
    virtual HRESULT STDMETHODCALLTYPE
    GetFavicon(COREWEBVIEW2_FAVICON_IMAGE_FORMAT format,
               ICoreWebView2GetFaviconCompletedHandler* completedHandler) = 0; // 112
};

struct ICoreWebView2_16 : public ICoreWebView2_15 {
    virtual HRESULT STDMETHODCALLTYPE Print(ICoreWebView2PrintSettings* printSettings,
                                            ICoreWebView2PrintCompletedHandler* handler) = 0; // 113
    virtual HRESULT STDMETHODCALLTYPE
    ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) = 0; // 114
    // Hands the PDF to the handler as a stream instead of writing to a path as slot 80 does, which
    // suits hosts that do not want a temporary file.
    virtual HRESULT STDMETHODCALLTYPE
    PrintToPdfStream(ICoreWebView2PrintSettings* printSettings,
                     ICoreWebView2PrintToPdfStreamCompletedHandler* handler) = 0; // 115
};

// Shares memory with script instead of serialising it as the web message calls do. Read-only
// access is meant to be enforced on the script side, and the additional JSON lets the page tell
// one buffer from another.
struct ICoreWebView2_17 : public ICoreWebView2_16 {
    virtual HRESULT STDMETHODCALLTYPE PostSharedBufferToScript(
        ICoreWebView2SharedBuffer* sharedBuffer, COREWEBVIEW2_SHARED_BUFFER_ACCESS access,
        LPCWSTR additionalDataAsJson) = 0; // 116
};

struct ICoreWebView2_18 : public ICoreWebView2_17 {
    virtual HRESULT STDMETHODCALLTYPE add_LaunchingExternalUriScheme(
        ICoreWebView2LaunchingExternalUriSchemeEventHandler* eventHandler,
        EventRegistrationToken* token) = 0; // 117
    virtual HRESULT STDMETHODCALLTYPE
    remove_LaunchingExternalUriScheme(EventRegistrationToken token) = 0; // 118
};

// Settings

struct ICoreWebView2Settings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* isScriptEnabled) = 0;         // 3
    // Takes effect from the next navigation, so the current document keeps the behaviour it was
    // loaded with. Set it before the first Navigate if the first page should obey it.
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL isScriptEnabled) = 0;          // 4
    virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* isWebMessageEnabled) = 0; // 5
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL isWebMessageEnabled) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE
    get_AreDefaultScriptDialogsEnabled(BOOL* areDefaultScriptDialogsEnabled) = 0; // 7
    virtual HRESULT STDMETHODCALLTYPE
    put_AreDefaultScriptDialogsEnabled(BOOL areDefaultScriptDialogsEnabled) = 0;            // 8
    virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* isStatusBarEnabled) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL isStatusBarEnabled) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* areDevToolsEnabled) = 0; // 11
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL areDevToolsEnabled) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0; // 13
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;         // 15
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;          // 16
    virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;          // 17
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;           // 18
    virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) = 0;     // 19
    virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) = 0;      // 20
};

// Continues at slot 21 after the base settings. It is versioned separately from the webview, so
// having a given ICoreWebView2 extension says nothing by itself about this one; query and check
// the result.
struct ICoreWebView2Settings2 : public ICoreWebView2Settings {
    virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) = 0; // 21
    virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) = 0; // 22
};

struct ICoreWebView2Settings3 : public ICoreWebView2Settings2 {
    virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) = 0; // 23
    // Covers browser shortcuts such as find, print and reload, not text editing keys such as copy
    // and paste. AcceleratorKeyPressed on the controller is still raised when these shortcuts are
    // off.
    virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) = 0;  // 24
};
