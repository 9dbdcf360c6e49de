#include "windows/window_procs.h"

#include "common/app_theme.h"
#include "common/diagnostics.h"
#include "windows/desktop.h"
#include "windows/screens_win.h"
#include "windows/secondary_windows.h"
#include "windows/system_events.h"
#include "windows/window_events_win.h"
#include "windows/window_messages.h"
#include "windows/window_ops_win.h"
#include "windows/window_state.h"
#include "wire/dispatcher.h"
#include "wire/pipe_transport.h"

namespace zelkor::windows {
namespace {

WindowsArea& area() {
    return WindowsArea::installed();
}

LRESULT call_previous(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const WNDPROC previous = area().previous_proc;
    return previous ? CallWindowProcW(previous, window, message, wparam, lparam)
                    : DefWindowProcW(window, message, wparam, lparam);
}

// What sets the two procedures apart. The main procedure serves the owner
// window (the main window, or the host window without one): it sits in front
// of the engine host's procedure, which sizes the main browser and places the
// window on a DPI change, and it is the process's message sink. The
// secondary class's procedure does those itself and ends with DefWindowProcW.
struct Procedure {
    bool owner;
    LRESULT (*pass_on)(HWND, UINT, WPARAM, LPARAM);
};

constexpr Procedure kMainProcedure{true, call_previous};
constexpr Procedure kSecondaryProcedure{false, DefWindowProcW};

Size client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// WM_DPICHANGED carries the new DPI in the high word of wparam. The old client size must have been
// measured before anything resized the window for the new DPI.
void keep_logical_client(HWND window, Size old_client, unsigned old_dpi, WPARAM wparam) {
    if (auto wanted = dpi_scaled_client(old_client, old_dpi, HIWORD(wparam)))
        set_client_size(window, *wanted);
}

// Overwrites only the axes that have a floor, so the default values must already be in the
// structure. Both callers therefore run the default handling first.
void apply_min_track(HWND window, LPARAM lparam, Size minimum) {
    const MinTrack track =
        min_track_size(minimum, window_scale(window), op_settings().min_size_suspended);
    auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
    if (!info) return;
    if (track.width) info->ptMinTrackSize.x = *track.width;
    if (track.height) info->ptMinTrackSize.y = *track.height;
}

bool any_secondary_visible() {
    for (const auto& [id, record] : registry())
        if (!record.main && IsWindowVisible(record.window)) return true;
    return false;
}

// Close of the main or host window: swallowed, hidden, or passed on.
std::optional<LRESULT> close_request_of(HWND window, const Record* record) {
    const host::AppFacts& app = context().facts;
    CloseFacts facts;
    facts.no_main_window = app.no_main_window;
    facts.hide_on_close = record && record->main && record->main->hide_on_close;
    facts.accessory = app.accessory;
    facts.tray_icon_shown = tray_icon_shown();
    facts.secondary_visible = any_secondary_visible();
    switch (close_request(facts)) {
    case CloseAction::swallow:
        return 0;
    case CloseAction::hide_and_swallow:
        ShowWindow(window, SW_HIDE);
        return 0;
    case CloseAction::pass_on:
        break;
    }
    return std::nullopt;
}

void arm_screens_timer(HWND window) {
    area().screens_debounce.changed();
    SetTimer(window, kScreensTimer, kScreensDebounceMs, nullptr);
}

void settings_changed(HWND window, WPARAM wparam) {
    if (arms_screens_timer(WM_SETTINGCHANGE, wparam)) arm_screens_timer(window);
    if (auto line = area().theme_memory.changed_to(read_app_theme_dark())) wire::send_line(*line);
}

void display_changed(HWND window) {
    arm_screens_timer(window);
    if (!op_settings().offscreen_rescue) return;
    std::vector<HWND> visible;
    for (const auto& [id, record] : registry())
        if (IsWindowVisible(record.window)) visible.push_back(record.window);
    for (HWND shown : visible)
        rescue_window(shown);
}

void screens_timer_fired(HWND owner) {
    KillTimer(owner, kScreensTimer);
    if (auto line = area().screens_debounce.fired()) wire::send_line(*line);
}

void deferred_show_fired(HWND owner) {
    KillTimer(owner, kDeferredShowTimer);
    Record* main = main_record();
    if (main && main->main->deferred_show_pending && main->window) {
        main->main->deferred_show_pending = false;
        ShowWindow(main->window, SW_SHOW);
        SetForegroundWindow(main->window);
    }
}

// A frameless or square-cornered main window keeps the engine host's frame
// but the proposed top edge; a frameless secondary window has no frame at all.
std::optional<LRESULT> nc_calc_size(HWND window, WPARAM wparam, LPARAM lparam, const Record* record,
                                    const Procedure& procedure) {
    if (!wparam || !record) return std::nullopt;
    if (record->main) {
        if (!record->frameless && !record->main->square_corners) return std::nullopt;
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
        const LONG top = params->rgrc[0].top;
        const LRESULT result = procedure.pass_on(window, WM_NCCALCSIZE, wparam, lparam);
        params->rgrc[0].top = top;
        if (IsZoomed(window))
            params->rgrc[0].top +=
                GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
        return result;
    }
    if (record->frameless) return 0;
    return std::nullopt;
}

// The engine host places the owner window on the suggested rectangle; a
// secondary window is placed here. Either then keeps its logical client size.
LRESULT dpi_changed(HWND window, WPARAM wparam, LPARAM lparam, const Procedure& procedure) {
    auto old_dpi = area().dpi_memory.take(window);
    const Size old_client = client_size(window);
    if (procedure.owner) {
        const LRESULT result = procedure.pass_on(window, WM_DPICHANGED, wparam, lparam);
        if (old_dpi && !IsZoomed(window)) keep_logical_client(window, old_client, *old_dpi, wparam);
        return result;
    }
    if (const auto* suggested = reinterpret_cast<const RECT*>(lparam))
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOACTIVATE | SWP_NOZORDER);
    if (old_dpi) keep_logical_client(window, old_client, *old_dpi, wparam);
    return 0;
}

// The owner window's share of the process: posted work, timers, power,
// settings and display notices.
std::optional<LRESULT> owner_message(HWND window, UINT message, WPARAM wparam) {
    switch (message) {
    case WM_SETTINGCHANGE:
        settings_changed(window, wparam);
        break;
    case WM_DISPLAYCHANGE:
        display_changed(window);
        break;
    case WM_TIMER:
        if (context().seams.timer_fired(window, wparam)) return 0;
        break;
    case WM_POWERBROADCAST:
        if (auto line = area().sleep_wake.on_power_event(static_cast<unsigned>(wparam)))
            wire::send_line(*line);
        break;
    }
    return std::nullopt;
}

// Every window's messages, for both procedures.
std::optional<LRESULT> window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                      const Procedure& procedure) {
    if (procedure.owner && message == kPostedWorkMessage) {
        wire::run_posted(message, wparam, lparam);
        return 0;
    }
    if (auto answer = context().seams.filter_message(window, message, wparam, lparam))
        return answer;
    Record* record = record_of(window);
    ICoreWebView2Controller* controller = record ? record->extra.controller.get() : nullptr;
    switch (message) {
    case WM_DESTROY:
        if (procedure.owner) break; // the engine host ends the loop
        area().dpi_memory.forget(window);
        destroy_secondary_window(window);
        return 0;
    case WM_MOVE:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        if (record) window_move_size_notice(window, message);
        break;
    case WM_SIZE:
        if (controller && !procedure.owner) {
            RECT client{};
            GetClientRect(window, &client);
            controller->put_Bounds(client);
        }
        report_window_state(window, FocusHint::from_foreground);
        if (record) report_window_geometry(window);
        break;
    case WM_ACTIVATE:
        report_window_state(window, LOWORD(wparam) != WA_INACTIVE ? FocusHint::focused
                                                                  : FocusHint::not_focused);
        break;
    case WM_SETFOCUS:
        if (controller) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        break;
    case WM_CLOSE:
        if (procedure.owner) return close_request_of(window, record);
        DestroyWindow(window);
        return 0;
    case WM_GETMINMAXINFO: {
        const LRESULT result = procedure.pass_on(window, message, wparam, lparam);
        if (record) apply_min_track(window, lparam, {record->min_width, record->min_height});
        return result;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
        if (controller && !procedure.owner && pos && (pos->flags & SWP_SHOWWINDOW))
            controller->put_IsVisible(TRUE);
        break;
    }
    case WM_NCCALCSIZE:
        if (auto answer = nc_calc_size(window, wparam, lparam, record, procedure)) return answer;
        break;
    case WM_SYSCOMMAND:
        // A main window off the taskbar has nowhere to minimise to.
        if ((wparam & 0xFFF0) == SC_MINIMIZE && record && record->main &&
            record->main->presence_off) {
            ShowWindow(window, SW_HIDE);
            return 0;
        }
        break;
    case WM_DPICHANGED:
        return dpi_changed(window, wparam, lparam, procedure);
    case WM_GETDPISCALEDSIZE:
        area().dpi_memory.remember(window, window_scale(window));
        if (!procedure.owner) return 0;
        break;
    }
    if (procedure.owner) return owner_message(window, message, wparam);
    return std::nullopt;
}

} // namespace

void install_main_window_proc(HWND window) {
    area().previous_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&main_window_proc)));
}

void announce_theme() {
    wire::send_line(area().theme_memory.announce(read_app_theme_dark()));
}

// Without these subscriptions, a firing timer would find no function here to stop it.
void install_window_timers() {
    context().seams.on_timer(kScreensTimer, screens_timer_fired);
    context().seams.on_timer(kDeferredShowTimer, deferred_show_fired);
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    try {
        if (auto handled = window_message(window, message, wparam, lparam, kMainProcedure))
            return *handled;
        return call_previous(window, message, wparam, lparam);
    } catch (...) {
        log_exception("main window procedure");
        return 0;
    }
}

LRESULT CALLBACK secondary_window_proc(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept {
    try {
        if (auto handled = window_message(window, message, wparam, lparam, kSecondaryProcedure))
            return *handled;
        return DefWindowProcW(window, message, wparam, lparam);
    } catch (...) {
        log_exception("secondary window procedure");
        return 0;
    }
}

} // namespace zelkor::windows
