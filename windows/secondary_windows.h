// Secondary windows: WINOPEN builds a "ZelkorSecondary" window and asks for
// its browser control, SecCtrlHandler sets the control up when it arrives and
// announces the browser to the areas, WINCLOSE closes a window, and
// WM_DESTROY tears it down with one WINCLOSED. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "common/com_ptr.h"
#include "webview/detail/backends/webview2_abi.h"
#include "windows/window_state.h"
#include "windows/winopen_fields.h"

namespace zelkor::windows {

inline constexpr wchar_t kSecondaryClass[] = L"ZelkorSecondary";

// A page's request for a new window that a popup window's browser will take:
// the request's arguments and the deferral that keeps it open meanwhile.
struct PopupRequest {
    zelkor::com_ptr<ICoreWebView2NewWindowRequestedEventArgs> args;
    zelkor::com_ptr<ICoreWebView2Deferral> deferral;
    // Runs when the request is settled without a browser handed to it (the
    // controller failed, or its window was gone first).
    std::function<void()> without_browser;
    bool handed_over = false;

    explicit operator bool() const { return static_cast<bool>(args); }
    // Marks the request handled, completes the deferral and lets go of both;
    // does nothing the second time.
    void settle();
};

// Completion of a secondary window's controller request; holds the window id,
// never the record, which may be gone when the controller arrives. A popup's
// handler also holds the page's request: the new browser goes to it instead of
// a first navigation, and the request is settled whatever the outcome.
class SecCtrlHandler final
    : public zelkor::com_object<SecCtrlHandler,
                                ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
  public:
    SecCtrlHandler(std::string window_id, HWND window, bool transparent, bool frameless,
                   PopupRequest popup = {});
    ~SecCtrlHandler() override;

    const std::string& window_id() const { return window_id_; }
    HWND window() const { return window_; }
    // The controller request could not be made: the page's request is settled now.
    void settle_popup() { popup_.settle(); }
    // Whether `handler` is a live SecCtrlHandler (the shared environment holds
    // plain completion handlers).
    static const SecCtrlHandler* from(const void* handler);

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) override;

  private:
    void set_up(ICoreWebView2Controller* controller);

    std::string window_id_;
    HWND window_;
    bool transparent_;
    bool frameless_;
    PopupRequest popup_;
};

// For areas that build windows of their own (popups): the "ZelkorSecondary"
// class, registered once.
void register_secondary_class();
// Registers a window made with that class under `id` and announces it to the
// areas (window_created); false, and nothing changes, when the id is taken.
bool register_window(const std::string& id, Record record);

void open_window(const WinOpenRequest& request);
// The page background of secondary and popup windows that asked for it.
void install_page_background();
void close_window(std::string_view id);
// WM_DESTROY of a secondary window.
void destroy_secondary_window(HWND window);

// Asks the shared environment for a controller; the queued requests of
// no-main-window mode are checked against the registry when it arrives.
bool request_controller(HWND window, SecCtrlHandler* handler);

} // namespace zelkor::windows
