// Event arguments and the objects they hand out (deferrals, requests, responses,
// downloads, context menus, cookies, print settings), and the optional environment
// extensions.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "webview2_abi_core.h"

// The trailing number on each method is its absolute vtable index.

// Navigation, content and page-message event arguments

struct ICoreWebView2NavigationStartingEventArgs : public IUnknown {
    // IUnknown's QueryInterface, AddRef and Release hold slots 0 to 2, so an interface's own
    // methods start at 3, which on x64 is byte offset 3 * 8 = 24. The order of declaration alone
    // decides the slot: moving a line would still compile but call another method. Strings handed
    // out through LPWSTR* are the caller's to release with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                       // 3
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0; // 4
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) = 0;       // 5
    // The returned object carries a reference that the caller must release; the same goes for the
    // other getters that hand out interfaces.
    virtual HRESULT STDMETHODCALLTYPE
    get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) = 0;     // 6
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;               // 7
    // This interface has no GetDeferral, so the decision has to be made before the handler
    // returns.
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                // 8
    // The content-loading and completed events carry the same id, which is how they are matched to
    // this navigation. A redirect keeps it.
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0; // 9
};

// Extends the table instead of changing it: slots 3 to 9 are inherited and 10 is the first new
// one. An older runtime may lack this version, so it is reached through QueryInterface and a
// refusal must be handled.
struct ICoreWebView2NavigationStartingEventArgs2 : public ICoreWebView2NavigationStartingEventArgs {
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalAllowedFrameAncestors(LPWSTR* value) = 0; // 10
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalAllowedFrameAncestors(LPCWSTR value) = 0; // 11
};

// Single inheritance keeps the whole chain in one table, so a pointer to this type also serves as
// either earlier version.
struct ICoreWebView2NavigationStartingEventArgs3
    : public ICoreWebView2NavigationStartingEventArgs2 {
    virtual HRESULT STDMETHODCALLTYPE
    get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* value) = 0; // 12
};

// Failed navigations end here too, so the event alone does not mean that a page has loaded;
// get_IsSuccess tells, and the error status explains a FALSE.
struct ICoreWebView2NavigationCompletedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE
    get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0;        // 4
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0; // 5
};

// The navigation id sits in slot 4 here, in 5 for the completed arguments and in 9 for the
// starting ones, so these types cannot stand in for each other.
struct ICoreWebView2ContentLoadingEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) = 0;    // 3
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) = 0; // 4
};

// Raised for alert, confirm, prompt and beforeunload once the default dialogs are turned off, so
// that the host can show its own.
struct ICoreWebView2ScriptDialogOpeningEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                            // 3
    virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) = 0; // 4
    virtual HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) = 0;                    // 5
    // Stands for the OK button; a handler that finishes without calling it has cancelled the
    // dialog.
    virtual HRESULT STDMETHODCALLTYPE Accept() = 0;                                        // 6
    // The default and result texts matter for a prompt only; the result is what the script gets
    // back after Accept.
    virtual HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* defaultText) = 0;            // 7
    virtual HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* resultText) = 0;              // 8
    virtual HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR resultText) = 0;              // 9
    // Lets the host answer after the handler has returned; the script stays blocked until the
    // deferral completes.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;   // 10
};

// The answer is a state, not a yes or no: leaving it at the default lets the runtime put its own
// prompt to the user.
struct ICoreWebView2PermissionRequestedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE
    get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* permissionKind) = 0;                  // 4
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;      // 5
    virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;  // 7
    // Needed when the host asks the user itself and the answer is not known before the handler
    // returns.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;   // 8
};

// The kind separates a lost browser process, after which the webview must be created anew, from a
// lost renderer, which a reload can bring back.
struct ICoreWebView2ProcessFailedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) = 0; // 3
};

// For postMessage("hi") the JSON form is "hi" with its quotes, and the string form is hi without
// them.
struct ICoreWebView2WebMessageReceivedEventArgs : public IUnknown {
    // The URI of the document that posted the message, which lets a host tell its own pages from
    // others before acting on the content.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) = 0;               // 3
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) = 0;     // 4
    // Fails when the page posted something other than a string, so a failure is an ordinary
    // outcome: an object such as {a: 1} can be read only through the JSON form.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) = 0; // 5
};

// Carries objects that JSON cannot hold, such as File objects that a page posts along with its
// message.
struct ICoreWebView2WebMessageReceivedEventArgs2 : public ICoreWebView2WebMessageReceivedEventArgs {
    virtual HRESULT STDMETHODCALLTYPE
    get_AdditionalObjects(ICoreWebView2ObjectCollectionView** value) = 0; // 6
};

// Indexes run from 0 to count - 1. Entries come as IUnknown, and the caller queries each for the
// type it expects, such as ICoreWebView2File.
struct ICoreWebView2ObjectCollectionView : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;                        // 3
    virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) = 0; // 4
};

// Gives the host the file's full path on disk, which script in the page does not get to see.
struct ICoreWebView2File : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* value) = 0; // 3
};

// Decides what the opener's window.open gets: a webview set through put_NewWindow becomes the new
// window, while Handled TRUE with none set leaves the script without one.
struct ICoreWebView2NewWindowRequestedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                          // 3
    // The webview given must not have been navigated yet. The setter comes before its getter here
    // and for Handled, the reverse of Cancel in the navigation arguments; reordering them to match
    // would exchange the slots.
    virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;      // 5
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                     // 6
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                    // 7
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;    // 8
    // Creating a webview is asynchronous, so a host takes a deferral, sets the new window when its
    // controller arrives, and then completes the deferral.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE
    get_WindowFeatures(ICoreWebView2WindowFeatures** value) = 0; // 10
};

// Mirrors the features string of window.open. Position and size count only when the matching Has
// method gives TRUE: "width=400,height=300" has a size but no position.
struct ICoreWebView2WindowFeatures : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) = 0;             // 3
    virtual HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) = 0;                 // 4
    virtual HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) = 0;                  // 5
    virtual HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) = 0;                   // 6
    // Height comes before width. Both take a UINT32*, so the compiler would not notice an
    // exchange.
    virtual HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) = 0;                // 7
    virtual HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) = 0;                 // 8
    virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) = 0;    // 9
    virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) = 0;     // 10
    virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) = 0;    // 11
    virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) = 0; // 12
};

// Raised for key combinations with Ctrl or Alt and for keys that type no character, before the
// page sees them. There is no deferral, so Handled must be set inside the handler.
struct ICoreWebView2AcceleratorKeyPressedEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* keyEventKind) = 0;        // 3
    virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtualKey) = 0; // 4
    // The result is a 32-bit INT, not an LPARAM, which is 64 bits wide on x64.
    virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) = 0;  // 5
    // Gives the key message's lParam already taken apart into fields such as the repeat count and
    // the scan code.
    virtual HRESULT STDMETHODCALLTYPE
    get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* physicalKeyStatus) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;               // 7
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                // 8
};

// Covers links such as mailto: that would start another program. Cancel stops the launch; left
// FALSE, the runtime goes on with its usual handling.
struct ICoreWebView2LaunchingExternalUriSchemeEventArgs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) = 0;                     // 3
    virtual HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* value) = 0;        // 4
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) = 0;                    // 6
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) = 0;                     // 7
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) = 0; // 8
};

// Keeps an event open after its handler has returned. A deferral that was taken needs its Complete
// on the error paths too, or the page may be left waiting.
struct ICoreWebView2Deferral : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Complete() = 0; // 3
};

// Web resource interception

struct ICoreWebView2WebResourceRequestedEventArgs : public IUnknown {
    // The event comes only for requests that match a filter the host added to the webview.
    virtual HRESULT STDMETHODCALLTYPE
    get_Request(ICoreWebView2WebResourceRequest** request) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE
    get_Response(ICoreWebView2WebResourceResponse** response) = 0; // 4
    // A response set here answers the request without going to the network. Left unset, the
    // request goes on, with the changes made to the request object.
    virtual HRESULT STDMETHODCALLTYPE
    put_Response(ICoreWebView2WebResourceResponse* response) = 0;                        // 5
    // Allows the response to be prepared after the handler returns, for example when its content
    // must first be loaded.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE
    get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0; // 7
};

struct ICoreWebView2WebResourceRequest : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;           // 3
    virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;           // 4
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;     // 5
    virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;     // 6
    // A request without a body, such as a plain GET, can give a null stream, so success alone does
    // not mean there is content.
    virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0; // 7
    virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE
    get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0; // 9
};

struct ICoreWebView2WebResourceResponse : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0; // 3
    // The runtime can read the stream after the handler has returned, so the data behind it must
    // stay valid and unchanged until then.
    virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE
    get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;                  // 5
    virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) = 0;        // 6
    virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) = 0;         // 7
    virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) = 0; // 8
    virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) = 0; // 9
};

// Request and response headers are separate tables with different orders: Contains is slot 5 here
// but slot 4 for responses, so one cannot be cast to the other.
struct ICoreWebView2HttpRequestHeaders : public IUnknown {
    // Fails for a header that is absent, so a lookup either handles the failure or asks Contains
    // first.
    virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE
    GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) = 0; // 4
    virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) = 0;        // 5
    virtual HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) = 0;     // 6
    virtual HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) = 0;                 // 7
    virtual HRESULT STDMETHODCALLTYPE
    GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) = 0; // 8
};

struct ICoreWebView2HttpResponseHeaders : public IUnknown {
    // Adds without replacing, which a header such as Set-Cookie needs, as it may appear several
    // times.
    virtual HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;    // 5
    // For a name that occurs more than once, the iterator reaches the separate values.
    virtual HRESULT STDMETHODCALLTYPE
    GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE
    GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) = 0; // 7
};

// Starts on the first header, so a loop tests get_HasCurrentHeader, reads, then calls MoveNext;
// moving first would skip one. With two headers, MoveNext gives TRUE once and then FALSE.
struct ICoreWebView2HttpHeadersCollectionIterator : public IUnknown {
    // Hands out two strings per call, and both must be freed.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* hasCurrent) = 0;        // 4
    virtual HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasNext) = 0;                       // 5
};

// Downloads

struct ICoreWebView2DownloadStartingEventArgs : public IUnknown {
    // A host can keep this object to follow the download after the event is over.
    virtual HRESULT STDMETHODCALLTYPE
    get_DownloadOperation(ICoreWebView2DownloadOperation** downloadOperation) = 0;       // 3
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;                      // 4
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;                       // 5
    virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) = 0;    // 6
    // Takes a full path with the file name, not just a folder.
    virtual HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR resultFilePath) = 0;    // 7
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;                    // 8
    // Hides the runtime's own download display while the download itself goes on, unlike Cancel,
    // which ends it.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                     // 9
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0; // 10
};

// The change events tell only that something moved; the handler then reads the current values
// through the getters. Each add method hands out a token that the matching remove needs, so the
// token has to be kept while the handler is registered.
struct ICoreWebView2DownloadOperation : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler* eventHandler,
                             EventRegistrationToken* token) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE
    remove_BytesReceivedChanged(EventRegistrationToken token) = 0; // 4
    virtual HRESULT STDMETHODCALLTYPE
    add_EstimatedEndTimeChanged(ICoreWebView2EstimatedEndTimeChangedEventHandler* eventHandler,
                                EventRegistrationToken* token) = 0; // 5
    virtual HRESULT STDMETHODCALLTYPE
    remove_EstimatedEndTimeChanged(EventRegistrationToken token) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE
    add_StateChanged(ICoreWebView2StateChangedEventHandler* eventHandler,
                     EventRegistrationToken* token) = 0;                                       // 7
    virtual HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) = 0;   // 8
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;                                // 9
    virtual HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* contentDisposition) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* mimeType) = 0;                      // 11
    // Gives -1 when the size is unknown, so a percentage needs a check first: 50 of 200 bytes is
    // 25 percent, but 50 of -1 means nothing.
    virtual HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* totalBytesToReceive) = 0; // 12
    virtual HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* bytesReceived) = 0;             // 13
    // The time comes as ISO 8601 text, not as a number.
    virtual HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR* estimatedEndTime) = 0;      // 14
    virtual HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* resultFilePath) = 0;          // 15
    virtual HRESULT STDMETHODCALLTYPE
    get_State(COREWEBVIEW2_DOWNLOAD_STATE* downloadState) = 0; // 16
    virtual HRESULT STDMETHODCALLTYPE
    get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* interruptReason) = 0; // 17
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;                                   // 18
    // A paused download counts as interrupted, with a reason that says the user paused it. Resume
    // continues it when get_CanResume allows.
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;                                    // 19
    virtual HRESULT STDMETHODCALLTYPE Resume() = 0;                                   // 20
    virtual HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* canResume) = 0;             // 21
};

// Context menu

struct ICoreWebView2ContextMenuRequestedEventArgs : public IUnknown {
    // Changes to this collection show up in the menu that the runtime draws, as long as Handled
    // stays FALSE.
    virtual HRESULT STDMETHODCALLTYPE
    get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE
    get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) = 0;                   // 4
    // Measured from the top left corner of the webview, so a host that draws its own menu converts
    // the point to screen coordinates first.
    virtual HRESULT STDMETHODCALLTYPE get_Location(POINT* value) = 0;                    // 5
    // For a host that draws its own menu: the id of the chosen command goes in here along with
    // Handled TRUE, and the runtime carries it out when the event completes. The setter's slot
    // comes before the getter's.
    virtual HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32 value) = 0;            // 6
    virtual HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32* value) = 0;           // 7
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;                       // 8
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;                      // 9
    // Keeps the event open while a menu drawn by the host waits for the user's choice.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0; // 10
};

// Most values come in pairs: ask the Has method first, as the text counts only when that gave
// TRUE. An image inside a link has both a link URI and a source URI.
struct ICoreWebView2ContextMenuTarget : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE
    get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND* value) = 0;                     // 3
    virtual HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* value) = 0;              // 4
    virtual HRESULT STDMETHODCALLTYPE get_IsRequestedForMainFrame(BOOL* value) = 0; // 5
    virtual HRESULT STDMETHODCALLTYPE get_PageUri(LPWSTR* value) = 0;               // 6
    // Differs from the page URI when the click lands inside an iframe.
    virtual HRESULT STDMETHODCALLTYPE get_FrameUri(LPWSTR* value) = 0;              // 7
    virtual HRESULT STDMETHODCALLTYPE get_HasLinkUri(BOOL* value) = 0;              // 8
    virtual HRESULT STDMETHODCALLTYPE get_LinkUri(LPWSTR* value) = 0;               // 9
    virtual HRESULT STDMETHODCALLTYPE get_HasLinkText(BOOL* value) = 0;             // 10
    virtual HRESULT STDMETHODCALLTYPE get_LinkText(LPWSTR* value) = 0;              // 11
    virtual HRESULT STDMETHODCALLTYPE get_HasSourceUri(BOOL* value) = 0;            // 12
    virtual HRESULT STDMETHODCALLTYPE get_SourceUri(LPWSTR* value) = 0;             // 13
    virtual HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL* value) = 0;            // 14
    virtual HRESULT STDMETHODCALLTYPE get_SelectionText(LPWSTR* value) = 0;         // 15
};

// Removing an item shifts the later ones down: with three items, removing index 0 moves the old
// index 1 to 0. A loop that removes as it walks therefore goes from the end.
struct ICoreWebView2ContextMenuItemCollection : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE
    GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) = 0; // 4
    virtual HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) = 0;  // 5
    // An index equal to the count appends.
    virtual HRESULT STDMETHODCALLTYPE
    InsertValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem* value) = 0; // 6
};

// Either one of the browser's own items or one made by CreateContextMenuItem. To recognise a
// browser item, compare the name, as the label is translated text for display.
struct ICoreWebView2ContextMenuItem : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;                              // 3
    virtual HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* value) = 0;                             // 4
    // This is the value to give to put_SelectedCommandId when the user picks the item.
    virtual HRESULT STDMETHODCALLTYPE get_CommandId(INT32* value) = 0;                          // 5
    virtual HRESULT STDMETHODCALLTYPE get_ShortcutKeyDescription(LPWSTR* value) = 0;            // 6
    virtual HRESULT STDMETHODCALLTYPE get_Icon(IStream** value) = 0;                            // 7
    virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) = 0; // 8
    // Meant for items that the host made. As with IsChecked, the setter holds the lower slot.
    virtual HRESULT STDMETHODCALLTYPE put_IsEnabled(BOOL value) = 0;                            // 9
    virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* value) = 0; // 10
    // Applies to check box and radio items.
    virtual HRESULT STDMETHODCALLTYPE put_IsChecked(BOOL value) = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* value) = 0; // 12
    // A submenu has the same collection type as the menu itself, so a walk over the whole menu is
    // recursive.
    virtual HRESULT STDMETHODCALLTYPE
    get_Children(ICoreWebView2ContextMenuItemCollection** value) = 0; // 13
    // Serves the host's own items; the browser's items carry out their built-in commands instead.
    virtual HRESULT STDMETHODCALLTYPE
    add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0; // 14
    virtual HRESULT STDMETHODCALLTYPE
    remove_CustomItemSelected(EventRegistrationToken token) = 0; // 15
};

// Cookies

struct ICoreWebView2CookieManager : public IUnknown {
    // Builds an object in memory only; the browser's store changes when that object goes to
    // AddOrUpdateCookie.
    virtual HRESULT STDMETHODCALLTYPE CreateCookie(LPCWSTR name, LPCWSTR value, LPCWSTR domain,
                                                   LPCWSTR path,
                                                   ICoreWebView2Cookie** cookie) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE CopyCookie(ICoreWebView2Cookie* cookieParam,
                                                 ICoreWebView2Cookie** cookie) = 0; // 4
    // The list arrives later, on the handler. A null or empty URI asks for the cookies of all
    // sites.
    virtual HRESULT STDMETHODCALLTYPE
    GetCookies(LPCWSTR uri, ICoreWebView2GetCookiesCompletedHandler* handler) = 0;        // 5
    // Name, domain and path together identify a cookie: a match is overwritten, anything else is
    // added.
    virtual HRESULT STDMETHODCALLTYPE AddOrUpdateCookie(ICoreWebView2Cookie* cookie) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE DeleteCookie(ICoreWebView2Cookie* cookie) = 0;      // 7
    // Picks cookies of this name whose domain and path fit the URI, while the method in slot 9
    // wants the domain and path given exactly.
    virtual HRESULT STDMETHODCALLTYPE DeleteCookies(LPCWSTR name, LPCWSTR uri) = 0;       // 8
    virtual HRESULT STDMETHODCALLTYPE DeleteCookiesWithDomainAndPath(LPCWSTR name, LPCWSTR domain,
                                                                     LPCWSTR path) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE DeleteAllCookies() = 0;                           // 10
};

// Name, domain and path have no setters, so changing one of them means creating a new cookie and
// deleting the old one.
struct ICoreWebView2Cookie : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;           // 3
    virtual HRESULT STDMETHODCALLTYPE get_Value(LPWSTR* value) = 0;         // 4
    virtual HRESULT STDMETHODCALLTYPE put_Value(LPCWSTR value) = 0;         // 5
    virtual HRESULT STDMETHODCALLTYPE get_Domain(LPWSTR* domain) = 0;       // 6
    virtual HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* path) = 0;           // 7
    // Counts seconds since the UNIX epoch, as a double; -1 marks a session cookie.
    virtual HRESULT STDMETHODCALLTYPE get_Expires(double* expires) = 0;     // 8
    virtual HRESULT STDMETHODCALLTYPE put_Expires(double expires) = 0;      // 9
    virtual HRESULT STDMETHODCALLTYPE get_IsHttpOnly(BOOL* isHttpOnly) = 0; // 10
    virtual HRESULT STDMETHODCALLTYPE put_IsHttpOnly(BOOL isHttpOnly) = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE
    get_SameSite(COREWEBVIEW2_COOKIE_SAME_SITE_KIND* sameSite) = 0; // 12
    virtual HRESULT STDMETHODCALLTYPE
    put_SameSite(COREWEBVIEW2_COOKIE_SAME_SITE_KIND sameSite) = 0;        // 13
    virtual HRESULT STDMETHODCALLTYPE get_IsSecure(BOOL* isSecure) = 0;   // 14
    virtual HRESULT STDMETHODCALLTYPE put_IsSecure(BOOL isSecure) = 0;    // 15
    // Has no setter because it follows from the expiry.
    virtual HRESULT STDMETHODCALLTYPE get_IsSession(BOOL* isSession) = 0; // 16
};

// Holds the result of one GetCookies call, with indexes from 0 to count - 1. Changing an entry
// does not touch the store until it goes to AddOrUpdateCookie.
struct ICoreWebView2CookieList : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index,
                                                      ICoreWebView2Cookie** value) = 0; // 4
};

// Printing

struct ICoreWebView2PrintSettings : public IUnknown {
    // CreatePrintSettings returns this object with defaults filled in, so a host sets only what
    // differs.
    virtual HRESULT STDMETHODCALLTYPE
    get_Orientation(COREWEBVIEW2_PRINT_ORIENTATION* orientation) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE
    put_Orientation(COREWEBVIEW2_PRINT_ORIENTATION orientation) = 0;              // 4
    // A factor, not a percentage: 1.0 is full size and 0.5 is half.
    virtual HRESULT STDMETHODCALLTYPE get_ScaleFactor(double* scaleFactor) = 0;   // 5
    virtual HRESULT STDMETHODCALLTYPE put_ScaleFactor(double scaleFactor) = 0;    // 6
    // Page sizes and margins are in inches: A4 paper, 210 mm wide, is 210 / 25.4 = 8.27.
    virtual HRESULT STDMETHODCALLTYPE get_PageWidth(double* pageWidth) = 0;       // 7
    virtual HRESULT STDMETHODCALLTYPE put_PageWidth(double pageWidth) = 0;        // 8
    virtual HRESULT STDMETHODCALLTYPE get_PageHeight(double* pageHeight) = 0;     // 9
    virtual HRESULT STDMETHODCALLTYPE put_PageHeight(double pageHeight) = 0;      // 10
    // The margins go top, bottom, left, right, not clockwise as in CSS. All of them are doubles,
    // so a mixed-up order would pass the compiler.
    virtual HRESULT STDMETHODCALLTYPE get_MarginTop(double* marginTop) = 0;       // 11
    virtual HRESULT STDMETHODCALLTYPE put_MarginTop(double marginTop) = 0;        // 12
    virtual HRESULT STDMETHODCALLTYPE get_MarginBottom(double* marginBottom) = 0; // 13
    virtual HRESULT STDMETHODCALLTYPE put_MarginBottom(double marginBottom) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE get_MarginLeft(double* marginLeft) = 0;     // 15
    virtual HRESULT STDMETHODCALLTYPE put_MarginLeft(double marginLeft) = 0;      // 16
    virtual HRESULT STDMETHODCALLTYPE get_MarginRight(double* marginRight) = 0;   // 17
    virtual HRESULT STDMETHODCALLTYPE put_MarginRight(double marginRight) = 0;    // 18
    virtual HRESULT STDMETHODCALLTYPE
    get_ShouldPrintBackgrounds(BOOL* shouldPrintBackgrounds) = 0; // 19
    virtual HRESULT STDMETHODCALLTYPE
    put_ShouldPrintBackgrounds(BOOL shouldPrintBackgrounds) = 0; // 20
    virtual HRESULT STDMETHODCALLTYPE
    get_ShouldPrintSelectionOnly(BOOL* shouldPrintSelectionOnly) = 0; // 21
    virtual HRESULT STDMETHODCALLTYPE
    put_ShouldPrintSelectionOnly(BOOL shouldPrintSelectionOnly) = 0; // 22
    virtual HRESULT STDMETHODCALLTYPE
    get_ShouldPrintHeaderAndFooter(BOOL* shouldPrintHeaderAndFooter) = 0; // 23
    virtual HRESULT STDMETHODCALLTYPE
    put_ShouldPrintHeaderAndFooter(BOOL shouldPrintHeaderAndFooter) = 0;        // 24
    // The title and the footer URI are printed only when ShouldPrintHeaderAndFooter is TRUE.
    virtual HRESULT STDMETHODCALLTYPE get_HeaderTitle(LPWSTR* headerTitle) = 0; // 25
    virtual HRESULT STDMETHODCALLTYPE put_HeaderTitle(LPCWSTR headerTitle) = 0; // 26
    virtual HRESULT STDMETHODCALLTYPE get_FooterUri(LPWSTR* footerUri) = 0;     // 27
    virtual HRESULT STDMETHODCALLTYPE put_FooterUri(LPCWSTR footerUri) = 0;     // 28
};

// Environment extensions (optional; obtained by QueryInterface)

struct ICoreWebView2Environment2 : public ICoreWebView2Environment {
    // The base environment interface takes slots 3 to 7, so this one is 8. Headers is a single
    // string of name and value lines parted by CRLF, such as "Accept: text/html\r\nDNT: 1".
    virtual HRESULT STDMETHODCALLTYPE
    CreateWebResourceRequest(LPCWSTR uri, LPCWSTR Method, IStream* postData, LPCWSTR Headers,
                             ICoreWebView2WebResourceRequest** value) = 0; // 8
};

// Serves composition hosting, where the webview draws into the host's visual tree instead of a
// child window. The host then forwards pointer input itself, which is what the pointer info object
// is for.
struct ICoreWebView2Environment3 : public ICoreWebView2Environment2 {
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
        HWND ParentWindow,
        ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE
    CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo** value) = 0; // 10
};

// Lets a composition host connect the webview's content to UI Automation, as there is no child
// window to carry it.
struct ICoreWebView2Environment4 : public ICoreWebView2Environment3 {
    virtual HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND hwnd,
                                                                     IUnknown** value) = 0; // 11
};

// Tells when the browser processes of the user data folder have ended, which a host waits for
// before it deletes that folder.
struct ICoreWebView2Environment5 : public ICoreWebView2Environment4 {
    virtual HRESULT STDMETHODCALLTYPE
    add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* eventHandler,
                             EventRegistrationToken* token) = 0; // 12
    // The token goes by value, while add_BrowserProcessExited fills it through a pointer.
    virtual HRESULT STDMETHODCALLTYPE
    remove_BrowserProcessExited(EventRegistrationToken token) = 0; // 13
};

struct ICoreWebView2Environment6 : public ICoreWebView2Environment5 {
    virtual HRESULT STDMETHODCALLTYPE
    CreatePrintSettings(ICoreWebView2PrintSettings** value) = 0; // 14
};

// Reports the folder in use, which is how a host learns it after passing a null folder at
// creation.
struct ICoreWebView2Environment7 : public ICoreWebView2Environment6 {
    virtual HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR* value) = 0; // 15
};

// The event says only that the set of processes changed; GetProcessInfos then gives the current
// set.
struct ICoreWebView2Environment8 : public ICoreWebView2Environment7 {
    virtual HRESULT STDMETHODCALLTYPE
    add_ProcessInfosChanged(ICoreWebView2ProcessInfosChangedEventHandler* eventHandler,
                            EventRegistrationToken* token) = 0; // 16
    virtual HRESULT STDMETHODCALLTYPE
    remove_ProcessInfosChanged(EventRegistrationToken token) = 0; // 17
    virtual HRESULT STDMETHODCALLTYPE
    GetProcessInfos(ICoreWebView2ProcessInfoCollection** value) = 0; // 18
};

// An object that answers to this version also offers slots 3 to 18 of the earlier ones. A new item
// appears in no menu until InsertValueAtIndex puts it there, and a null iconStream gives an item
// without an icon.
struct ICoreWebView2Environment9 : public ICoreWebView2Environment8 {
    virtual HRESULT STDMETHODCALLTYPE CreateContextMenuItem(
        LPCWSTR Label, IStream* iconStream, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND Kind,
        ICoreWebView2ContextMenuItem** value) = 0; // 19
};
