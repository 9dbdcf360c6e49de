// Our own declarations of the WebView2 COM interfaces, enums, structs and loader
// entry points this program calls or implements. The vtable of every interface is
// declared complete up to its last slot (unused methods included) so that calls
// land on the same slots as in the real runtime.
//
// Names are the SDK's own, at global scope, so code reads like any WebView2 host.
// IIDs are available as IID_<Name> constants and through __uuidof.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "webview2_abi_types.h"
#include "webview2_abi_core.h"
#include "webview2_abi_args.h"
#include "webview2_abi_handlers.h"
#include "webview2_abi_iids.h"

// WebView2Loader.dll exports (loaded at run time, never linked).
typedef HRESULT(STDAPICALLTYPE* PFN_CreateCoreWebView2EnvironmentWithOptions)(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
typedef HRESULT(STDAPICALLTYPE* PFN_CreateCoreWebView2Environment)(
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
typedef HRESULT(STDAPICALLTYPE* PFN_GetAvailableCoreWebView2BrowserVersionString)(
    PCWSTR browserExecutableFolder, LPWSTR* versionInfo);
typedef HRESULT(STDAPICALLTYPE* PFN_CompareBrowserVersions)(PCWSTR version1, PCWSTR version2,
                                                            int* result);

// The runtime's client library, <version folder>\EBWebView\<arch>\EmbeddedBrowserWebView.dll.
// The first argument's meaning is unknown; callers pass exactly 1. It is taken
// as a whole 32-bit integer: a bool would leave the register's upper bits to
// whatever the compiler last put there.
typedef HRESULT(STDAPICALLTYPE* PFN_CreateWebViewEnvironmentWithOptionsInternal)(
    std::int32_t checkRunningInstance, int runtimeType, PCWSTR userDataFolder,
    IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
typedef HRESULT(STDAPICALLTYPE* PFN_DllCanUnloadNow)();

// runtimeType values for CreateWebViewEnvironmentWithOptionsInternal.
enum : int {
    WEBVIEW2_RUNTIME_TYPE_INSTALLED = 0, // found through the registry
    WEBVIEW2_RUNTIME_TYPE_FOLDER = 1,    // a fixed-version runtime folder the app supplies
};
