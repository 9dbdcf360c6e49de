// The window subsystem's process-wide state on the Win32 side: the registry of
// secondary and popup windows with their browser controls, the main window's
// state, the operation settings, and the lookups by id and handle. UI thread
// only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/com_ptr.h"
#include "webview/detail/backends/webview2_abi.h"
#include "host/context.h"
#include "windows/window_ops.h"
#include "windows/window_registry.h"

namespace zelkor::windows {

// What a record holds beyond the plain fields: the browser control once it has
// arrived.
struct BrowserParts {
    zelkor::com_ptr<ICoreWebView2Controller> controller;
    zelkor::com_ptr<ICoreWebView2> webview;
};

using SecRecord = WindowRecord<HWND, BrowserParts>;
using SecRegistry = WindowRegistry<SecRecord>;
using host::MainState;

// The context the windows area was installed with.
host::Context& context();
void set_context(host::Context& context);

SecRegistry& registry();
// The main window's state, kept in the context.
MainState& main_state();

struct OpSettings {
    bool geometry_events = false;
    bool offscreen_rescue = true;
    AppHideList app_hidden;
    bool min_size_suspended = false;
};
OpSettings& op_settings();

// A notification-area icon keeps the app running when its last window
// closes; the tray says whether it shows one.
void set_tray_icon_shown(bool shown);
bool tray_icon_shown();

bool no_main_window();
HWND main_window();
HWND owner_window();

// id -> window: main ids the main window (none without one), else the record's.
HWND window_of_id(std::string_view id);
// The id of a window: "main" for the main window, the record's id, else empty.
std::string id_of_window(HWND window);

// The controller of any window (the main one through the engine); none when it
// has not arrived.
ICoreWebView2Controller* controller_of(HWND window);
// The webview of a window by id (main ids the main window's); none without a
// main window, for an id that is not registered, or while its browser is
// still being created.
zelkor::com_ptr<ICoreWebView2> webview_of_id(std::string_view id);

} // namespace zelkor::windows
