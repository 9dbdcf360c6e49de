// The window subsystem's state on the Win32 side: one record per window (the
// main window's with its main-only part) with its browser control, the owner
// window, the operation settings, and the lookups by id and handle. The windows
// area object holds it all; the free functions here reach the installed one.
// UI thread only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/com_ptr.h"
#include "host/area.h"
#include "host/context.h"
#include "webview/detail/backends/webview2_abi.h"
#include "windows/system_events.h"
#include "windows/window_events.h"
#include "windows/window_messages.h"
#include "windows/window_ops.h"
#include "windows/window_registry.h"

namespace zelkor::windows {

// What a record holds beyond the plain fields: the browser control once it has
// arrived.
struct BrowserParts {
    zelkor::com_ptr<ICoreWebView2Controller> controller;
    zelkor::com_ptr<ICoreWebView2> webview;
};

using MainParts = MainOnly<WINDOWPLACEMENT>;
using Record = WindowRecord<HWND, BrowserParts, MainParts>;
using Registry = WindowRegistry<Record>;

struct OpSettings {
    bool geometry_events = false;
    bool offscreen_rescue = true;
    AppHideList app_hidden;
    bool min_size_suspended = false;
};

// The windows area object: every window's record and what the window
// procedures and state reports remember. The OS calls the window procedures
// through plain function pointers and the other areas ask for windows through
// the free functions below, so the one installed area is reachable from them
// while it lives.
class WindowsArea final : public host::Area {
  public:
    explicit WindowsArea(host::Context& context);
    ~WindowsArea() override;

    static WindowsArea& installed();

    host::Context& context;
    Registry registry;
    OpSettings op_settings;
    bool tray_icon_shown = false;
    // The window procedures.
    WNDPROC previous_proc = nullptr; // what the main procedure was put in front of
    DpiChangeMemory<HWND> dpi_memory;
    SleepWake sleep_wake;
    ThemeMemory theme_memory;
    ScreensDebounce screens_debounce;
    // The state reports: start-up's own moves and activations are not
    // reported, the runtime hears about windows once the launcher has started.
    LastStates last_states;
    MoveSizeHold<HWND> move_size_hold;
    bool reporting = false;
};

// The context the windows area was installed with.
host::Context& context();

Registry& registry();
OpSettings& op_settings();

// A notification-area icon keeps the app running when its last window
// closes; the tray says whether it shows one.
void set_tray_icon_shown(bool shown);
bool tray_icon_shown();

bool no_main_window();
// The main window's record, none in no-main-window mode.
Record* main_record();
HWND main_window();
// The main window, or the host window without one (a start-up fact).
HWND owner_window();

// id -> window: the record's window, none for an id that names no window.
HWND window_of_id(std::string_view id);
// The id of a window's record, empty when it has none.
std::string id_of_window(HWND window);
Record* record_of(HWND window);

// What only the main window keeps, asked of any window: false for the others.
bool is_fullscreen(HWND window);
// Whether the window's page background is transparent: set by its record, or,
// for the main window, by the start settings.
bool page_is_transparent(const Record& record);
// The CHROME command's flags, kept in the window's record; square corners only
// the main window keeps.
void set_page_transparent(std::string_view id, bool transparent);
void set_menu_bar_shown(std::string_view id, bool shown);
void set_frameless(std::string_view id, bool frameless);
void set_square_corners(std::string_view id, bool square);

// The controller of any window; none when it has not arrived.
ICoreWebView2Controller* controller_of(HWND window);
// The webview of a window by id; none for an id that names no window, or
// while its browser is still being created.
zelkor::com_ptr<ICoreWebView2> webview_of_id(std::string_view id);

} // namespace zelkor::windows
