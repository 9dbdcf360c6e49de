// Menu accelerators while a page has the focus: every browser's controller
// gets an AccelHandler that matches Ctrl key presses against its window's
// menu bar entries and sends "MENU <id>"; under the debug flag F12 opens the
// developer tools. UI thread.
#pragma once

#include <string>

#include "common/com_ptr.h"
#include "common/event_subscription.h"
#include "host/seams.h"
#include "webview/detail/backends/webview2_abi.h"

namespace zelkor::menus {

class AccelHandler final
    : public zelkor::com_object<AccelHandler, ICoreWebView2AcceleratorKeyPressedEventHandler> {
  public:
    AccelHandler(std::string window_id, bool debug)
        : window_id_(std::move(window_id)), debug_(debug) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                     ICoreWebView2AcceleratorKeyPressedEventArgs* args) override;

  private:
    void key_down(UINT virtual_key, ICoreWebView2AcceleratorKeyPressedEventArgs* args) const;

    std::string window_id_;
    bool debug_;
};

using AccelSubscription = EventSubscription<ICoreWebView2Controller, EventRegistrationToken>;

// The ready browser's controller (it must have one) with an AccelHandler.
AccelSubscription attach_accelerators(const host::WebviewReady& ready, bool debug);

} // namespace zelkor::menus
