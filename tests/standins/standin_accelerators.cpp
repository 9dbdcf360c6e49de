/*
 * Turns Win32 key messages into AcceleratorKeyPressed events and supplies a child window that
 * takes keys where a page would. A key message sent to the widget first goes to the hook given at
 * construction; when the hook returns true the message ends there, otherwise a page-key line is
 * reported. The flag that handlers leave on the shared event arguments is the result of raising
 * the event, so it has the same meaning as the hook's result. The window handle is the widget's
 * main state: it is null when there is no window, and the calls that move, show or focus it then
 * do nothing.
 */
#include "standin_accelerators.h"

#include "line_protocol.h"
#include "standin_host.h"
#include "widget_window.h"

#include <mutex>
#include <optional>

namespace standin {
namespace {

constexpr wchar_t kKeyWidgetClass[] = L"ZelkorStandinKeys";

class AcceleratorKeyArgs final : public com_object<ICoreWebView2AcceleratorKeyPressedEventArgs> {
  public:
    AcceleratorKeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, LPARAM lp)
        : com_object({&IID_ICoreWebView2AcceleratorKeyPressedEventArgs}), kind_(kind), key_(key),
          lp_(lp) {}
    bool handled() const { return handled_; }

    HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = kind_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
        if (!key) return E_POINTER;
        *key = key_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lp) override {
        if (!lp) return E_POINTER;
        *lp = static_cast<INT>(lp_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) override {
        if (!status) return E_POINTER;
        // Unpacks the bit fields of a key message's LPARAM. For 0xC01D0001 the repeat count is 1,
        // the scan code 0x1D, the extended and Alt bits are 0, and bits 30 and 31 are both 1: the
        // release of a key that was down.
        status->RepeatCount = static_cast<UINT32>(lp_ & 0xFFFF);
        status->ScanCode = static_cast<UINT32>((lp_ >> 16) & 0xFF);
        status->IsExtendedKey = (lp_ >> 24) & 1;
        status->IsMenuKeyDown = (lp_ >> 29) & 1;
        status->WasKeyDown = (lp_ >> 30) & 1;
        status->IsKeyReleased = (lp_ >> 31) & 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        if (!handled) return E_POINTER;
        *handled = handled_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        // Any nonzero BOOL becomes TRUE, so get_Handled gives back 0 or 1 only.
        handled_ = handled ? TRUE : FALSE;
        return S_OK;
    }

  private:
    COREWEBVIEW2_KEY_EVENT_KIND kind_;
    UINT key_;
    LPARAM lp_;
    BOOL handled_ = FALSE;
};

// As the runtime reports them: system keys (Alt held, F10) apart.
std::optional<COREWEBVIEW2_KEY_EVENT_KIND> kind_of(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
        return COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
    case WM_KEYUP:
        return COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
    case WM_SYSKEYDOWN:
        return COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
    case WM_SYSKEYUP:
        return COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP;
    default:
        return std::nullopt;
    }
}

} // namespace

bool raise_accelerator_key(const std::string& subject, const EventTable& events,
                           ICoreWebView2Controller* sender, UINT message, WPARAM wp, LPARAM lp) {
    const auto kind = kind_of(message);
    if (!kind) return false;
    // One args object serves all handlers, so the last put_Handled wins: TRUE from the first and
    // FALSE from the second gives false.
    const auto args = make_com<AcceleratorKeyArgs>(*kind, static_cast<UINT>(wp), lp);
    const auto handlers =
        events.handlers<ICoreWebView2AcceleratorKeyPressedEventHandler>("AcceleratorKeyPressed");
    for (const auto& handler : handlers)
        handler->Invoke(sender, args.get());
    // Reported even with no handler registered; the count is then 0 and the key counts as not
    // handled.
    report({subject, "raised", "AcceleratorKeyPressed", std::to_string(handlers.size()),
            "kind=" + std::to_string(*kind), "key=" + std::to_string(wp),
            "handled=" + bool_field(args->handled())});
    return args->handled();
}

bool key_widget_wanted() {
    return env_text("ZELKOR_STANDIN_KEY_WIDGET") == "1";
}

KeyWidget::KeyWidget(std::string subject, HWND parent, RECT bounds, AcceleratorHook accelerators)
    : subject_(std::move(subject)), accelerators_(std::move(accelerators)) {
    // A window class name can be registered once per module, so the first widget does it and later
    // ones reuse the class.
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = bound_widget_proc<KeyWidget>;
        wc.hInstance = this_module();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kKeyWidgetClass;
        RegisterClassExW(&wc);
    });
    // CreateWindowExW wants a width and height, not edges: bounds 10,20,110,70 give a 100 by 50
    // window at 10,20 in the parent. Messages sent during creation arrive while widget_ is still
    // null.
    widget_ = CreateWindowExW(0, kKeyWidgetClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              bounds.left, bounds.top, bounds.right - bounds.left,
                              bounds.bottom - bounds.top, parent, nullptr, this_module(), this);
}

KeyWidget::~KeyWidget() {
    if (widget_) {
        // DestroyWindow sends messages before it returns; with the slot zeroed first, a procedure
        // reading it finds no pointer to this dying object.
        SetWindowLongPtrW(widget_, GWLP_USERDATA, 0);
        DestroyWindow(widget_);
    }
}

void KeyWidget::set_bounds(RECT bounds) {
    if (widget_)
        SetWindowPos(widget_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                     bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeyWidget::set_parent(HWND parent) {
    // SetParent with a null parent would move the widget to the desktop, so null is ignored.
    if (widget_ && parent) SetParent(widget_, parent);
}

void KeyWidget::set_visible(bool visible) {
    // SW_SHOWNA shows the window without activating it.
    if (widget_) ShowWindow(widget_, visible ? SW_SHOWNA : SW_HIDE);
}

void KeyWidget::focus() {
    if (widget_) SetFocus(widget_);
}

LRESULT KeyWidget::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        // The test for an empty hook matters, since calling an empty std::function throws. A
        // consumed key produces no page-key line.
        if (accelerators_ && accelerators_(msg, wp, lp)) return 0;
        const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
        report({subject_, "page-key", down ? "down" : "up", std::to_string(wp)});
        // System keys go on to the window's menu, as they do from a page.
        if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) break;
        return 0;
    }
    case WM_GETDLGCODE:
        // Without this answer a dialog's message loop would keep Tab, Enter and the arrow keys for
        // its own navigation.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_NCDESTROY:
        // The window can go down with its parent before this object does; clearing the handle
        // keeps the destructor from destroying it again.
        widget_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace standin
