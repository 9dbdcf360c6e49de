// "context-menu": ContextMenuRequested (ICoreWebView2_11), a right click the test
// injects at a point of the webview, with what the host answers (put_Handled).
#include "line_protocol.h"
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

#include <cstdlib>

namespace standin {
namespace {

// The browser's own menu items, target and command selection are not modelled.
class ContextMenuArgs final : public com_object<ICoreWebView2ContextMenuRequestedEventArgs> {
  public:
    // An empty location is kept as "not given" and makes get_Location fail; it is never replaced
    // by a default point such as 0,0.
    ContextMenuArgs(std::string subject, std::optional<POINT> location)
        : com_object({&IID_ICoreWebView2ContextMenuRequestedEventArgs}),
          subject_(std::move(subject)), location_(location) {}
    BOOL handled() const { return handled_; }

    HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection**) override {
        return unsupported("get_MenuItems");
    }
    HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget**) override {
        return unsupported("get_ContextMenuTarget");
    }
    // A null pointer is refused first with E_POINTER; a missing location then gives E_FAIL and
    // leaves the caller's POINT untouched.
    HRESULT STDMETHODCALLTYPE get_Location(POINT* value) override {
        if (!value) return E_POINTER;
        if (!location_) return E_FAIL;
        *value = *location_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32) override {
        return unsupported("put_SelectedCommandId");
    }
    HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32*) override {
        return unsupported("get_SelectedCommandId");
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled_ = value;
        report({subject_, "ContextMenu.put_Handled", bool_field(value)});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
        if (!value) return E_POINTER;
        *value = handled_;
        return S_OK;
    }
    // No deferral can be taken, so the host's answer is final once the handlers return and
    // raise_context_menu can report it at once.
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override {
        return unsupported("ContextMenu.GetDeferral");
    }

  private:
    // Puts the refused call in the report under the webview's subject before failing, so a test
    // can see which method the host tried.
    HRESULT unsupported(const char* method) const {
        report({subject_, method, "unsupported"});
        return E_NOTIMPL;
    }

    std::string subject_;
    std::optional<POINT> location_;
    BOOL handled_ = FALSE;
};

void raise_context_menu(WebviewImpl& webview, const Fields& line) {
    // Without x and y the location cannot be read.
    std::optional<POINT> location;
    // Both coordinates must be present; one alone counts as no location. Base 0 lets strtol read
    // hex and octal too: "0x20" and "40" give the point 32,40, while text without a leading number
    // gives 0.
    if (line.size() > 3 && line[2] && line[3])
        location = POINT{std::strtol(line[2]->c_str(), nullptr, 0),
                         std::strtol(line[3]->c_str(), nullptr, 0)};
    auto args = make_com<ContextMenuArgs>(webview.subject(), location);
    const auto hs =
        webview.handlers<ICoreWebView2ContextMenuRequestedEventHandler>("ContextMenuRequested");
    for (auto& h : hs)
        h->Invoke(&webview, args.get());
    // Read after the last handler ran, so when several handlers call put_Handled the last value is
    // the one reported.
    webview.raised("ContextMenuRequested", hs.size(), {"handled=" + bool_field(args->handled())});
}

const VerbRegistration registration{"context-menu", raise_context_menu};

} // namespace
} // namespace standin
