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

DpiChangeMemory<HWND>& dpi_memory() {
    static DpiChangeMemory<HWND> memory;
    return memory;
}

SleepWake& sleep_wake() {
    static SleepWake state;
    return state;
}

ThemeMemory& theme_memory() {
    static ThemeMemory memory;
    return memory;
}

ScreensDebounce& screens_debounce() {
    static ScreensDebounce debounce;
    return debounce;
}

// The procedure the main procedure was put in front of.
WNDPROC g_previous_proc = nullptr;

LRESULT call_previous(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const WNDPROC previous = g_previous_proc;
    return previous ? CallWindowProcW(previous, window, message, wparam, lparam)
                    : DefWindowProcW(window, message, wparam, lparam);
}

Size client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

void keep_logical_client(HWND window, Size old_client, unsigned old_dpi, WPARAM wparam) {
    if (auto wanted = dpi_scaled_client(old_client, old_dpi, HIWORD(wparam)))
        set_client_size(window, *wanted);
}

void apply_min_track(HWND window, LPARAM lparam, Size minimum) {
    const MinTrack track =
        min_track_size(minimum, window_scale(window), op_settings().min_size_suspended);
    auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
    if (!info) return;
    if (track.width) info->ptMinTrackSize.x = *track.width;
    if (track.height) info->ptMinTrackSize.y = *track.height;
}

void focus_browser(HWND window) {
    if (auto* controller = controller_of(window))
        controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

bool any_secondary_visible() {
    for (const auto& [id, record] : registry())
        if (IsWindowVisible(record.window)) return true;
    return false;
}

// Close of the main or host window: swallowed, hidden, or passed on.
std::optional<LRESULT> close_request_of(HWND window) {
    const host::AppFacts& app = context().facts;
    CloseFacts facts;
    facts.no_main_window = app.no_main_window;
    facts.hide_on_close = main_state().hide_on_close;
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
    screens_debounce().changed();
    SetTimer(window, kScreensTimer, kScreensDebounceMs, nullptr);
}

void settings_changed(HWND window, WPARAM wparam) {
    if (arms_screens_timer(WM_SETTINGCHANGE, wparam)) arm_screens_timer(window);
    if (auto line = theme_memory().changed_to(read_app_theme_dark())) wire::send_line(*line);
}

void display_changed(HWND window) {
    arm_screens_timer(window);
    if (!op_settings().offscreen_rescue) return;
    if (HWND main = main_window(); main && IsWindowVisible(main)) rescue_window(main);
    std::vector<HWND> visible;
    for (const auto& [id, record] : registry())
        if (IsWindowVisible(record.window)) visible.push_back(record.window);
    for (HWND secondary : visible)
        rescue_window(secondary);
}

void screens_timer_fired(HWND owner) {
    KillTimer(owner, kScreensTimer);
    if (auto line = screens_debounce().fired()) wire::send_line(*line);
}

void deferred_show_fired(HWND owner) {
    KillTimer(owner, kDeferredShowTimer);
    MainState& state = main_state();
    if (state.deferred_show_pending && state.window) {
        state.deferred_show_pending = false;
        ShowWindow(state.window, SW_SHOW);
        SetForegroundWindow(state.window);
    }
}

// The custom frame of a frameless main window keeps the proposed top edge.
LRESULT main_nc_calc_size(HWND window, WPARAM wparam, LPARAM lparam) {
    const auto& state = main_state();
    if (!wparam || !(state.frameless || state.square_corners) || window != main_window())
        return call_previous(window, WM_NCCALCSIZE, wparam, lparam);
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
    const LONG top = params->rgrc[0].top;
    const LRESULT result = call_previous(window, WM_NCCALCSIZE, wparam, lparam);
    params->rgrc[0].top = top;
    if (IsZoomed(window))
        params->rgrc[0].top += GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
    return result;
}

LRESULT main_dpi_changed(HWND window, WPARAM wparam, LPARAM lparam) {
    auto old_dpi = dpi_memory().take(window);
    const Size old_client = client_size(window);
    const LRESULT result = call_previous(window, WM_DPICHANGED, wparam, lparam);
    if (old_dpi && !IsZoomed(window)) keep_logical_client(window, old_client, *old_dpi, wparam);
    return result;
}

std::optional<LRESULT> main_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kPostedWorkMessage) {
        wire::run_posted(message, wparam, lparam);
        return 0;
    }
    if (auto answer = context().seams.filter_message(window, message, wparam, lparam))
        return answer;
    const bool is_main = window == main_window();
    switch (message) {
    case WM_MOVE:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        if (is_main) window_move_size_notice(window, message);
        break;
    case WM_SIZE:
        report_window_state(window, FocusHint::from_foreground);
        if (is_main) report_window_geometry(window);
        break;
    case WM_ACTIVATE:
        report_window_state(window, LOWORD(wparam) != WA_INACTIVE ? FocusHint::focused
                                                                  : FocusHint::not_focused);
        break;
    case WM_SETFOCUS:
        if (is_main) focus_browser(window);
        break;
    case WM_CLOSE:
        return close_request_of(window);
    case WM_SETTINGCHANGE:
        settings_changed(window, wparam);
        break;
    case WM_GETMINMAXINFO: {
        const LRESULT result = call_previous(window, message, wparam, lparam);
        if (is_main)
            apply_min_track(window, lparam, {main_state().min_width, main_state().min_height});
        return result;
    }
    case WM_DISPLAYCHANGE:
        display_changed(window);
        break;
    case WM_NCCALCSIZE:
        return main_nc_calc_size(window, wparam, lparam);
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_MINIMIZE && is_main && main_state().presence_off) {
            ShowWindow(window, SW_HIDE);
            return 0;
        }
        break;
    case WM_TIMER:
        if (context().seams.timer_fired(window, wparam)) return 0;
        break;
    case WM_POWERBROADCAST:
        if (auto line = sleep_wake().on_power_event(static_cast<unsigned>(wparam)))
            wire::send_line(*line);
        break;
    case WM_DPICHANGED:
        return main_dpi_changed(window, wparam, lparam);
    case WM_GETDPISCALEDSIZE:
        dpi_memory().remember(window, window_scale(window));
        break;
    case WM_HOTKEY:
    case kTrayCallbackMessage:
        return 0; // the areas that registered them answered above
    }
    return std::nullopt;
}

void secondary_dpi_changed(HWND window, WPARAM wparam, LPARAM lparam) {
    auto old_dpi = dpi_memory().take(window);
    const Size old_client = client_size(window);
    if (const auto* suggested = reinterpret_cast<const RECT*>(lparam))
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOACTIVATE | SWP_NOZORDER);
    if (old_dpi) keep_logical_client(window, old_client, *old_dpi, wparam);
}

std::optional<LRESULT> secondary_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (auto answer = context().seams.filter_message(window, message, wparam, lparam))
        return answer;
    SecRecord* record = registry().find(registry().id_of(window));
    ICoreWebView2Controller* controller = record ? record->extra.controller.get() : nullptr;
    switch (message) {
    case WM_DESTROY:
        dpi_memory().forget(window);
        destroy_secondary_window(window);
        return 0;
    case WM_MOVE:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        window_move_size_notice(window, message);
        break;
    case WM_SIZE:
        if (controller) {
            RECT client{};
            GetClientRect(window, &client);
            controller->put_Bounds(client);
        }
        report_window_state(window, FocusHint::from_foreground);
        report_window_geometry(window);
        break;
    case WM_ACTIVATE:
        report_window_state(window, LOWORD(wparam) != WA_INACTIVE ? FocusHint::focused
                                                                  : FocusHint::not_focused);
        break;
    case WM_SETFOCUS:
        if (controller) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_GETMINMAXINFO: {
        const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
        if (record) apply_min_track(window, lparam, {record->min_width, record->min_height});
        return result;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
        if (controller && pos && (pos->flags & SWP_SHOWWINDOW)) controller->put_IsVisible(TRUE);
        break;
    }
    case WM_NCCALCSIZE:
        if (wparam && record && record->frameless) return 0;
        break;
    case WM_DPICHANGED:
        secondary_dpi_changed(window, wparam, lparam);
        return 0;
    case WM_GETDPISCALEDSIZE:
        dpi_memory().remember(window, window_scale(window));
        return 0;
    }
    return std::nullopt;
}

} // namespace

void install_main_window_proc(HWND window) {
    g_previous_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&main_window_proc)));
}

void announce_theme() {
    wire::send_line(theme_memory().announce(read_app_theme_dark()));
}

void install_window_timers() {
    context().seams.on_timer(kScreensTimer, screens_timer_fired);
    context().seams.on_timer(kDeferredShowTimer, deferred_show_fired);
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    try {
        if (auto handled = main_message(window, message, wparam, lparam)) return *handled;
        return call_previous(window, message, wparam, lparam);
    } catch (...) {
        log_exception("main window procedure");
        return 0;
    }
}

LRESULT CALLBACK secondary_window_proc(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept {
    try {
        if (auto handled = secondary_message(window, message, wparam, lparam)) return *handled;
        return DefWindowProcW(window, message, wparam, lparam);
    } catch (...) {
        log_exception("secondary window procedure");
        return 0;
    }
}

} // namespace zelkor::windows
