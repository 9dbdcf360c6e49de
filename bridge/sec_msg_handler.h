// Page calls from a secondary window or popup: its bootstrap script posts
// "seq:payload" strings, which leave as CALL events tagged with the window id.
// One handler per window, registered on its webview by the window registry;
// invoked on the UI thread.
#pragma once

#include <string>

#include "common/com_ptr.h"
#include "webview/detail/backends/webview2_abi.h"

namespace zelkor::bridge {

class SecMsgHandler final
    : public zelkor::com_object<SecMsgHandler, ICoreWebView2WebMessageReceivedEventHandler> {
  public:
    explicit SecMsgHandler(std::string window_id) : window_id_(std::move(window_id)) {}

    const std::string& window_id() const { return window_id_; }

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                     ICoreWebView2WebMessageReceivedEventArgs* args) override;

  private:
    std::string window_id_;
};

} // namespace zelkor::bridge
