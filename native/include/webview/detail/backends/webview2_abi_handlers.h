// Handler interfaces: implemented by the host, each adds only Invoke.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "webview2_abi_types.h"

// Declares the callback interfaces through which WebView2 reports back to the host, in two shapes.
// Completion handlers answer one asynchronous call and take an HRESULT first, usually followed by
// a result that is meaningful only when that code succeeded. Event handlers take the object that
// raised the event and its arguments, and run again each time it fires. Under COM rules the
// pointers passed in are borrowed, so a host that keeps one past Invoke must AddRef it. Invoke has
// to stay the single virtual after IUnknown's three, because the runtime calls it by vtable
// position.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode,
                                             ICoreWebView2Environment* result) = 0;
};

// Differs from the environment handler only in the type of the second Invoke parameter. That is
// enough for one class to implement both as overloads, as webview2_com_handler does.
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode,
                                             ICoreWebView2Controller* result) = 0;
};

// Raised before the navigation proceeds, so Invoke can still cancel it through args; once the
// completed event arrives it is too late for that.
struct ICoreWebView2NavigationStartingEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

struct ICoreWebView2ContentLoadingEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

// Fires for failed navigations as well as successful ones, so the outcome has to be read from args
// rather than assumed from the call.
struct ICoreWebView2NavigationCompletedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

// The page's script stays blocked while its dialog is open. An implementation that answers after
// Invoke returns must take a deferral from args first.
struct ICoreWebView2ScriptDialogOpeningEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2ScriptDialogOpeningEventArgs* args) = 0;
};

// The decision is written back into args, not returned: the HRESULT from Invoke only says whether
// the handler itself ran properly.
struct ICoreWebView2PermissionRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2PermissionRequestedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// A message may be a string or any other JSON value, so reading it as a string can fail on a
// perfectly valid event. webview2_com_handler ignores such messages.
struct ICoreWebView2WebMessageReceivedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

struct ICoreWebView2NewWindowRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// The event has no data of its own, hence the plain IUnknown args; the new title is read from
// sender.
struct ICoreWebView2DocumentTitleChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

// Raised only for requests that match a filter registered on the webview; subscribing alone
// delivers nothing.
struct ICoreWebView2WebResourceRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// The result string is the script's id, needed later to remove that script. It is borrowed for the
// call, so it must be copied, as webview2_user_script_added_handler does.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR result) = 0;
};

// The result is JSON text, not the bare value: a script yielding the string ab arrives as four
// characters, quotes included. Invoke has the same signature as in the script-registration
// handler, so a class deriving from both would have one body serving both and could not tell them
// apart.
struct ICoreWebView2ExecuteScriptCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR result) = 0;
};

struct ICoreWebView2DownloadStartingEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2DownloadStartingEventArgs* args) = 0;
};

// Here the sender is the download, not the webview, and args is empty: the new state is read from
// sender. The two download handlers that follow share this exact Invoke signature, so use separate
// objects where the body must know which change occurred.
struct ICoreWebView2StateChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2DownloadOperation* sender,
                                             IUnknown* args) = 0;
};

struct ICoreWebView2BytesReceivedChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2DownloadOperation* sender,
                                             IUnknown* args) = 0;
};

struct ICoreWebView2EstimatedEndTimeChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2DownloadOperation* sender,
                                             IUnknown* args) = 0;
};

// Two outcomes to check: errorCode for the call and result for the printing. A success code with
// FALSE still means no PDF was produced.
struct ICoreWebView2PrintToPdfCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, BOOL result) = 0;
};

struct ICoreWebView2ContextMenuRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2ContextMenuRequestedEventArgs* args) = 0;
};

// The sender is the chosen menu item itself, so one handler object can serve several items by
// asking the sender which it is.
struct ICoreWebView2CustomItemSelectedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2ContextMenuItem* sender,
                                             IUnknown* args) = 0;
};

struct ICoreWebView2LaunchingExternalUriSchemeEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    Invoke(ICoreWebView2* sender, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) = 0;
};

// The sender is the controller because key handling belongs to the hosted control rather than the
// page. A key is kept from the browser by marking args handled during Invoke.
struct ICoreWebView2AcceleratorKeyPressedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                             ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};

struct ICoreWebView2GetCookiesCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode,
                                             ICoreWebView2CookieList* result) = 0;
};

// Credentials are supplied through args. If they come from a prompt that outlives Invoke, a
// deferral has to be taken before returning.
struct ICoreWebView2BasicAuthenticationRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    Invoke(ICoreWebView2* sender, ICoreWebView2BasicAuthenticationRequestedEventArgs* args) = 0;
};

// Comes from the environment, not from a webview, since one browser process can serve several
// webviews.
struct ICoreWebView2BrowserProcessExitedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender,
                                             ICoreWebView2BrowserProcessExitedEventArgs* args) = 0;
};

struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR result) = 0;
};

// Carries no data, only the status: the image goes to the stream that the caller handed over when
// starting the capture.
struct ICoreWebView2CapturePreviewCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode) = 0;
};

struct ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode) = 0;
};

struct ICoreWebView2ClientCertificateRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    Invoke(ICoreWebView2* sender, ICoreWebView2ClientCertificateRequestedEventArgs* args) = 0;
};

struct ICoreWebView2ContainsFullScreenElementChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

// The composition controller is a separate interface from ICoreWebView2Controller; code needing
// the ordinary controller gets it from result through QueryInterface.
struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode,
                                             ICoreWebView2CompositionController* result) = 0;
};

struct ICoreWebView2DOMContentLoadedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2DOMContentLoadedEventArgs* args) = 0;
};

struct ICoreWebView2FaviconChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

// Used for both gaining and losing focus. Neither parameter says which of the two happened, so
// each subscription needs its own handler object or other means of telling them apart.
struct ICoreWebView2FocusChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender, IUnknown* args) = 0;
};

struct ICoreWebView2FrameCreatedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2FrameCreatedEventArgs* args) = 0;
};

// The stream is borrowed for the call; reading it later requires a reference of its own.
struct ICoreWebView2GetFaviconCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, IStream* result) = 0;
};

struct ICoreWebView2HistoryChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2IsDocumentPlayingAudioChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

struct ICoreWebView2IsMutedChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

// Raised when tabbing would leave the web content. The host moves focus to its own control and
// marks args handled.
struct ICoreWebView2MoveFocusRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                             ICoreWebView2MoveFocusRequestedEventArgs* args) = 0;
};

// Only announces the newer runtime: the running environment keeps its version until the host
// releases it and creates another.
struct ICoreWebView2NewBrowserVersionAvailableEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender, IUnknown* args) = 0;
};

// Unlike the PDF handlers, reports a status enumeration, so a succeeded errorCode must still be
// followed by a look at result.
struct ICoreWebView2PrintCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode,
                                             COREWEBVIEW2_PRINT_STATUS result) = 0;
};

struct ICoreWebView2PrintToPdfStreamCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, IStream* result) = 0;
};

struct ICoreWebView2ProcessInfosChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender, IUnknown* args) = 0;
};

struct ICoreWebView2RasterizationScaleChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender, IUnknown* args) = 0;
};

// The choice between cancelling and continuing the request is stored in args, and may be deferred.
struct ICoreWebView2ServerCertificateErrorDetectedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    Invoke(ICoreWebView2* sender, ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) = 0;
};

struct ICoreWebView2SourceChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2SourceChangedEventArgs* args) = 0;
};

struct ICoreWebView2StatusBarTextChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

// Suspension can be declined without an error: errorCode then succeeds while result is FALSE.
struct ICoreWebView2TrySuspendCompletedHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, BOOL result) = 0;
};

struct ICoreWebView2WebResourceResponseReceivedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceResponseReceivedEventArgs* args) = 0;
};

// Raised when page script asks to close its window. Nothing closes by itself; the host decides
// what to do.
struct ICoreWebView2WindowCloseRequestedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;
};

// Zoom belongs to the controller, so the sender is the controller and the new factor is read from
// it.
struct ICoreWebView2ZoomFactorChangedEventHandler : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender, IUnknown* args) = 0;
};
