// The events through which feature areas meet the windows and browsers they
// serve. Every hosted browser (the main window's, secondary windows', popups')
// is announced the same way, so a per-webview feature is written once. Any
// number of areas may subscribe to each event; subscribers run in the order
// they subscribed, which is the order of the area list. Subscribing happens
// while the areas install; raising and running happen on the UI thread.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/com_ptr.h"
#include "webview/detail/backends/webview2_abi.h"
#include "webview/detail/engine_base.h"

namespace zelkor::host {

// A browser that is ready for its handlers: raised once its controller and
// webview exist, before its first navigation. The pointers stay valid while
// the handlers run; an area that keeps one takes its own reference.
struct WebviewReady {
    std::string window_id;
    HWND window = nullptr;
    ICoreWebView2Controller* controller = nullptr;
    ICoreWebView2* webview = nullptr;
    // The environment the browser was made in, looked up on first use.
    std::function<com_ptr<ICoreWebView2Environment>()> environment;
    // The main window's page calls travel through its engine's binding; other
    // windows' through their bootstrap script. None for other windows.
    webview::detail::engine_base* engine = nullptr;
    // The frameless flag the page learns from its bootstrap script, and
    // whether the window asked for a transparent page background.
    bool frameless = false;
    bool transparent = false;
    // Adds a script run at document creation; scripts run in the order added.
    std::function<void(std::string_view script)> add_document_script;
};

// A notification to show as a balloon on the tray icon, its texts already cut
// to the icon record's fields.
struct Balloon {
    std::string notification_id; // what a click on the balloon reports
    std::wstring info;
    std::wstring title;
    DWORD info_flags = 0; // NIIF_ flags
};

class Seams {
  public:
    using WindowEvent = std::function<void(const std::string& id, HWND window)>;
    using WebviewEvent = std::function<void(const WebviewReady& ready)>;
    using IdEvent = std::function<void(const std::string& id)>;
    // May answer a message; the first answer ends its handling.
    using MessageFilter =
        std::function<std::optional<LRESULT>(HWND window, UINT message, WPARAM, LPARAM)>;
    using TimerEvent = std::function<void(HWND owner)>;
    using ProcessEvent = std::function<void()>;
    using BalloonEvent = std::function<void(const Balloon& balloon)>;

    // The owner window exists: the main window, or the host window without
    // one. Raised first, before anything else is done with it.
    void on_owner_window(std::function<void(HWND window)> handler) {
        owner_window_.push_back(std::move(handler));
    }
    // A window with an id now exists (its record is registered); for the
    // main window, once it is sized and before its first navigation.
    void on_window_created(WindowEvent handler) { window_created_.push_back(std::move(handler)); }
    // A secondary window is being destroyed; its record is still registered.
    void on_window_destroyed(WindowEvent handler) {
        window_destroyed_.push_back(std::move(handler));
    }
    // A window's menu bar is to be attached again: its menu bar shown flag,
    // caption or transparency changed.
    void on_menu_bar_changed(WindowEvent handler) {
        menu_bar_changed_.push_back(std::move(handler));
    }
    void on_webview_ready(WebviewEvent handler) { webview_ready_.push_back(std::move(handler)); }
    // The webview has been sent to its first page.
    void on_page_started(IdEvent handler) { page_started_.push_back(std::move(handler)); }
    // The window that hosts (or was to host) a webview is gone: its record is
    // out of the registry and WINCLOSED has not gone out yet. The main
    // window's webview lives as long as the process.
    void on_webview_gone(IdEvent handler) { webview_gone_.push_back(std::move(handler)); }
    // Messages of the owner window and of every secondary window, before the
    // window procedures' own handling.
    void on_message(MessageFilter filter) { filters_.push_back(std::move(filter)); }
    // A timer of the owner window; any number of handlers per id, run in the
    // order they subscribed.
    void on_timer(UINT_PTR id, TimerEvent handler) { timers_.emplace(id, std::move(handler)); }
    // Start-up has set up the main (or host) window; the pipe reader starts
    // and the message loop runs next.
    void on_started(ProcessEvent handler) { started_.push_back(std::move(handler)); }
    // The message loop has ended; the process is about to exit.
    void on_shutdown(ProcessEvent handler) { shutdown_.push_back(std::move(handler)); }
    // A notification goes out as a balloon: the tray shows it on its icon,
    // adding the icon first when it is missing.
    void on_balloon(BalloonEvent handler) { balloon_.push_back(std::move(handler)); }
    // A notification went out (as a toast): a click on the tray's balloon
    // reports this id from now on.
    void on_notification_shown(IdEvent handler) {
        notification_shown_.push_back(std::move(handler));
    }

    void owner_window(HWND window) const;
    void window_created(const std::string& id, HWND window) const;
    void window_destroyed(const std::string& id, HWND window) const;
    void menu_bar_changed(const std::string& id, HWND window) const;
    void webview_ready(const WebviewReady& ready) const;
    void page_started(const std::string& id) const;
    void webview_gone(const std::string& id) const;
    std::optional<LRESULT> filter_message(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) const;
    // False when no handler has the id.
    bool timer_fired(HWND owner, UINT_PTR id) const;
    void started() const;
    void shutdown() const;
    void balloon(const Balloon& balloon) const;
    void notification_shown(const std::string& id) const;

  private:
    std::vector<std::function<void(HWND)>> owner_window_;
    std::vector<WindowEvent> window_created_;
    std::vector<WindowEvent> window_destroyed_;
    std::vector<WindowEvent> menu_bar_changed_;
    std::vector<WebviewEvent> webview_ready_;
    std::vector<IdEvent> page_started_;
    std::vector<IdEvent> webview_gone_;
    std::vector<MessageFilter> filters_;
    std::multimap<UINT_PTR, TimerEvent> timers_;
    std::vector<ProcessEvent> started_;
    std::vector<ProcessEvent> shutdown_;
    std::vector<BalloonEvent> balloon_;
    std::vector<IdEvent> notification_shown_;
};

} // namespace zelkor::host
