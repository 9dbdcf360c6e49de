// Keys of a page: AcceleratorKeyPressed raised on the controller for each key
// message a page widget gets, before the page sees the key (a handler that
// sets Handled keeps it from the page), and in scripted mode a focusable
// widget that logs the keys reaching the page. UI thread of the controller.
#pragma once

#include <windows.h>

#include "com_support.h"

#include <functional>
#include <string>

namespace standin {

// Raises AcceleratorKeyPressed on `events` for a WM_(SYS)KEYDOWN/UP message and
// reports "<subject> raised AcceleratorKeyPressed <handlers> kind=<k> key=<vk>
// handled=<0/1>"; true when a handler set Handled.
bool raise_accelerator_key(const std::string& subject, const EventTable& events,
                           ICoreWebView2Controller* sender, UINT message, WPARAM wp, LPARAM lp);

// ZELKOR_STANDIN_KEY_WIDGET=1: scripted-mode controllers get a KeyWidget.
bool key_widget_wanted();

// A child window at the controller's bounds that takes the focus on MoveFocus
// and reports every key that reaches the page as "<subject> page-key <down|up>
// <vk>". Keys go through `accelerators` first.
class KeyWidget {
  public:
    using AcceleratorHook = std::function<bool(UINT message, WPARAM wp, LPARAM lp)>;
    KeyWidget(std::string subject, HWND parent, RECT bounds, AcceleratorHook accelerators);
    ~KeyWidget();
    KeyWidget(const KeyWidget&) = delete;
    KeyWidget& operator=(const KeyWidget&) = delete;

    void set_bounds(RECT bounds);
    void set_parent(HWND parent);
    void set_visible(bool visible);
    void focus();

    // The widget's messages (bound_widget_proc).
    LRESULT on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  private:
    std::string subject_;
    HWND widget_ = nullptr;
    AcceleratorHook accelerators_;
};

} // namespace standin
