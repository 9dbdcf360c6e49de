// The stand-in's exports, environment and controller. Creation completes later on
// the requesting thread, never inside the call, so hosts run their nested message
// pumps just as they do against the real runtime.
#include "standin_objects.h"

#include "browser_link.h"
#include "line_protocol.h"
#include "standin_args.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace standin {
namespace {

// Turns host text into one escaped report field. The optional step comes first, so a null pointer
// takes that route instead of being built into a string here.
std::string field(const wchar_t* text) {
    return escape_optional(optional_utf8(text));
}

std::string number_field(double value) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, so 1.0 is reported as 1 and 1.25
    // as 1.25. Its longest output is far shorter than 32 characters.
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::string hr_field(HRESULT hr) {
    return hresult_field(static_cast<std::int32_t>(hr));
}

// A getter's string, freed as the runtime does with what the host hands out.
std::string options_text(HRESULT hr, LPWSTR value) {
    // The string is read only when the getter succeeded; otherwise the failure code takes its
    // place in the field. The text has to be copied out before the free on the next line.
    std::string out = SUCCEEDED(hr) ? escape_optional(optional_utf8(value)) : hr_field(hr);
    // CoTaskMemFree accepts null, so a getter that failed without writing its out pointer needs no
    // separate case.
    CoTaskMemFree(value);
    return out;
}

// Writes one line whatever the host passed: "-" for no options, "no-interface" for an object that
// does not answer the options interface, otherwise four fields in the order arguments, language,
// target version, single sign-on.
void report_options(IUnknown* options) {
    if (!options) {
        report({"env", "options", "-"});
        return;
    }
    ICoreWebView2EnvironmentOptions* raw = nullptr;
    // The options object is the host's own code, so a success code that comes with a null pointer
    // is treated like a refusal.
    if (FAILED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions,
                                       reinterpret_cast<void**>(&raw))) ||
        !raw) {
        report({"env", "options", "no-interface"});
        return;
    }
    // QueryInterface returned a reference that is already counted. The smart pointer takes that
    // one over and gives it back when the function ends.
    auto o = com_ptr<ICoreWebView2EnvironmentOptions>::adopt(raw);
    // These start as null because options_text frees them even after a failed getter.
    LPWSTR args = nullptr, language = nullptr, target = nullptr;
    BOOL sso = FALSE;
    // Each getter runs in its own statement. Written inside the options_text call, the getter and
    // the read of its out pointer would be two arguments with no fixed order of evaluation.
    const HRESULT hr_args = o->get_AdditionalBrowserArguments(&args);
    const HRESULT hr_language = o->get_Language(&language);
    const HRESULT hr_target = o->get_TargetCompatibleBrowserVersion(&target);
    const HRESULT hr_sso = o->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso);
    report({"env", "options", options_text(hr_args, args), options_text(hr_language, language),
            options_text(hr_target, target),
            SUCCEEDED(hr_sso) ? bool_field(sso) : hr_field(hr_sso)});
}

// The real client library stays loaded while its objects live; the host may free
// its handle right after the create call, so keep this module for the process.
void pin_module() {
    HMODULE self = nullptr;
    // The address of this very function tells Windows which module is meant, so no file name is
    // needed. The pin flag holds the module until the process ends, however often the host calls
    // FreeLibrary.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&pin_module), &self);
}

} // namespace

// Gives a readable name for the interfaces listed here, compared by GUID value, and the GUID text
// for others.
std::string iid_field(REFIID iid) {
    static const std::pair<const IID*, const char*> known[] = {
        {&IID_IUnknown, "IUnknown"},
        {&IID_ICoreWebView2, "ICoreWebView2"},
        {&IID_ICoreWebView2_2, "ICoreWebView2_2"},
        {&IID_ICoreWebView2_3, "ICoreWebView2_3"},
        {&IID_ICoreWebView2_4, "ICoreWebView2_4"},
        {&IID_ICoreWebView2_5, "ICoreWebView2_5"},
        {&IID_ICoreWebView2_6, "ICoreWebView2_6"},
        {&IID_ICoreWebView2_7, "ICoreWebView2_7"},
        {&IID_ICoreWebView2_8, "ICoreWebView2_8"},
        {&IID_ICoreWebView2_9, "ICoreWebView2_9"},
        {&IID_ICoreWebView2_10, "ICoreWebView2_10"},
        {&IID_ICoreWebView2_11, "ICoreWebView2_11"},
        {&IID_ICoreWebView2_12, "ICoreWebView2_12"},
        {&IID_ICoreWebView2_13, "ICoreWebView2_13"},
        {&IID_ICoreWebView2_14, "ICoreWebView2_14"},
        {&IID_ICoreWebView2_15, "ICoreWebView2_15"},
        {&IID_ICoreWebView2_16, "ICoreWebView2_16"},
        {&IID_ICoreWebView2_17, "ICoreWebView2_17"},
        {&IID_ICoreWebView2_18, "ICoreWebView2_18"},
        {&IID_ICoreWebView2Controller, "ICoreWebView2Controller"},
        {&IID_ICoreWebView2Controller2, "ICoreWebView2Controller2"},
        {&IID_ICoreWebView2Controller3, "ICoreWebView2Controller3"},
        {&IID_ICoreWebView2Settings, "ICoreWebView2Settings"},
        {&IID_ICoreWebView2Settings2, "ICoreWebView2Settings2"},
        {&IID_ICoreWebView2Settings3, "ICoreWebView2Settings3"},
        {&IID_ICoreWebView2Environment, "ICoreWebView2Environment"},
    };
    for (const auto& [id, name] : known)
        if (IsEqualIID(iid, *id)) return name;
    // A GUID in text form is 38 characters with its braces, plus the terminator, so 40 is enough.
    wchar_t buf[40] = {};
    StringFromGUID2(iid, buf, 40);
    return to_utf8(buf);
}

EnvironmentImpl::EnvironmentImpl(std::wstring user_data_folder)
    : com_object({&IID_ICoreWebView2Environment}), Reporter("env"),
      user_data_folder_(std::move(user_data_folder)) {}

// The request is reported before the handler is checked, so a refused call leaves a line too. S_OK
// means only that the request was accepted; a forced failure or a vanished parent reaches the host
// through the handler.
HRESULT EnvironmentImpl::CreateCoreWebView2Controller(
    HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    const int id = next_webview_id();
    say("CreateCoreWebView2Controller", {webview_subject(id), hwnd_field(parentWindow)});
    if (!handler) return E_INVALIDARG;
    // Taken at request time, not in the completion, so a forced failure belongs to this request
    // even if its completion is held back. A call with no handler returns earlier and does not use
    // one up.
    const auto forced = controller_failures().take();
    // The lambda owns references to the environment and the handler, since the host may release
    // both before it runs.
    auto completion =
        [self = com_ptr<EnvironmentImpl>(this),
         h = com_ptr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(handler), id,
         parentWindow, forced] {
            HRESULT hr = forced.value_or(S_OK);
            // As the real runtime does when the parent went away before completion.
            if (SUCCEEDED(hr) && !IsWindow(parentWindow)) hr = E_ABORT;
            // Stays null on every failure path, so the handler receives either a success code with
            // a controller or an error with null. This local reference ends after Invoke; a host
            // that wants to keep the controller must add its own.
            com_ptr<ControllerImpl> controller;
            if (SUCCEEDED(hr)) controller = make_com<ControllerImpl>(id, parentWindow, self.get());
            // Reported ahead of Invoke, so this line comes before those caused by what the host
            // does inside its handler.
            self->say("controller-completed", {webview_subject(id), hr_field(hr)});
            h->Invoke(hr, controller.get());
        };
    // The real runtime takes its time to make a browser; a test can make it
    // wait for its word.
    if (env_text("ZELKOR_STANDIN_DEFER_CONTROLLER") == "1") {
        // Only the exact text "1" leads here; other values take the ordinary posted route.
        say("controller-deferred", {webview_subject(id)});
        defer_to(thread_dispatcher(), std::move(completion));
    } else {
        post_here(std::move(completion));
    }
    return S_OK;
}

HRESULT EnvironmentImpl::CreateWebResourceResponse(IStream* content, int statusCode,
                                                   LPCWSTR reasonPhrase, LPCWSTR headers,
                                                   ICoreWebView2WebResourceResponse** response) {
    // Null phrase or headers are reported as passed, while the response object below gets empty
    // strings for them. The detached reference belongs to the caller.
    say("CreateWebResourceResponse",
        {std::to_string(statusCode), field(reasonPhrase), field(headers)});
    if (!response) return E_POINTER;
    *response = make_com<WebResourceResponseImpl>(
                    content, statusCode, reasonPhrase ? reasonPhrase : L"", headers ? headers : L"")
                    .detach();
    return S_OK;
}

HRESULT EnvironmentImpl::get_BrowserVersionString(LPWSTR* versionInfo) {
    return co_task_copy(L"120.0.2210.91", versionInfo);
}

// An unset or empty variable means a scale of 1.0; the text "1.5" gives 1.5.
double initial_rasterization_scale() {
    const std::string text = env_text("ZELKOR_STANDIN_RASTERIZATION_SCALE");
    return text.empty() ? 1.0 : std::strtod(text.c_str(), nullptr);
}

// The interface list handed to the base is empty because the set depends on version_, which
// answers() consults for each query.
ControllerImpl::ControllerImpl(int id, HWND parent, EnvironmentImpl* environment)
    : com_object({}), Reporter(webview_subject(id)),
      version_(interface_version("ZELKOR_STANDIN_CONTROLLER_VERSION", 3)), parent_(parent),
      webview_(make_com<WebviewImpl>(id, environment)) {
    // A controller has a page, a key widget or neither, and never both from here. That is why the
    // setters below test each one before passing a change on.
    if (browser::enabled())
        webview_->open_page(parent, bounds_);
    else if (key_widget_wanted())
        keys_ = std::make_unique<KeyWidget>(
            subject(), parent, bounds_, [this](UINT message, WPARAM wp, LPARAM lp) {
                return raise_accelerator_key(subject(), events_, this, message, wp, lp);
            });
}

// Decides whether the controller admits to an interface, which lets a test play an older runtime.
// An IID outside the chain is answered with no, and the outcome is reported either way.
bool ControllerImpl::answers(REFIID iid) {
    const IID* chain[] = {&IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2,
                          &IID_ICoreWebView2Controller3};
    bool yes = false;
    // The position in the chain is compared with the version: with version_ 2, positions 0 and 1
    // are answered and position 2, ICoreWebView2Controller3, is refused.
    for (int v = 0; v < 3; ++v)
        if (IsEqualIID(iid, *chain[v])) yes = v < version_;
    say("QueryInterface", {iid_field(iid), yes ? "1" : "0"});
    return yes;
}

HRESULT ControllerImpl::subscribe(const char* event, IUnknown* handler,
                                  EventRegistrationToken* token) {
    // Close has emptied events_, so a later handler must not get in and be held again. The report
    // for this case carries the bare prefix without the event name.
    if (closed_check("add_")) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    const HRESULT hr = events_.add(event, handler, token);
    // The token is read only after a successful add; a failure is reported as "-".
    say(std::string("add_") + event, {SUCCEEDED(hr) ? std::to_string(token->value) : "-"});
    return hr;
}

// Works after Close as well. An unknown token still returns S_OK, and only the trailing 0 in the
// report shows that nothing was removed.
HRESULT ControllerImpl::unsubscribe(const char* event, EventRegistrationToken token) {
    const bool found = events_.remove(event, token);
    say(std::string("remove_") + event, {std::to_string(token.value), found ? "1" : "0"});
    return S_OK;
}

// Reports only when the controller is closed, so an accepted call leaves just its own line.
bool ControllerImpl::closed_check(const char* method) const {
    if (closed_) say(method, {"closed"});
    return closed_;
}

// Returns from the method that uses it, so it must stand before any state change there and only in
// methods returning HRESULT.
#define STANDIN_CLOSED_GUARD(method)                                                               \
    if (closed_check(method)) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE)

// The plain getters have no closed guard and leave no report line; after Close they still return
// the last stored value.
HRESULT ControllerImpl::get_IsVisible(BOOL* isVisible) {
    if (!isVisible) return E_POINTER;
    *isVisible = visible_;
    return S_OK;
}

HRESULT ControllerImpl::put_IsVisible(BOOL isVisible) {
    STANDIN_CLOSED_GUARD("put_IsVisible");
    // Any nonzero BOOL is stored as TRUE, so a host that passes 5 reads back 1.
    visible_ = isVisible ? TRUE : FALSE;
    say("put_IsVisible", {bool_field(isVisible)});
    if (auto* page = webview_->page()) page->set_visible(visible_);
    if (keys_) keys_->set_visible(visible_);
    return S_OK;
}

HRESULT ControllerImpl::get_Bounds(RECT* bounds) {
    if (!bounds) return E_POINTER;
    *bounds = bounds_;
    return S_OK;
}

HRESULT ControllerImpl::put_Bounds(RECT bounds) {
    STANDIN_CLOSED_GUARD("put_Bounds");
    // Kept here even when there is no page or widget, so get_Bounds answers in every setup.
    bounds_ = bounds;
    say("put_Bounds", {std::to_string(bounds.left), std::to_string(bounds.top),
                       std::to_string(bounds.right), std::to_string(bounds.bottom)});
    if (auto* page = webview_->page()) page->set_bounds(bounds);
    if (keys_) keys_->set_bounds(bounds);
    return S_OK;
}

HRESULT ControllerImpl::get_ZoomFactor(double* zoomFactor) {
    if (!zoomFactor) return E_POINTER;
    *zoomFactor = zoom_;
    return S_OK;
}

HRESULT ControllerImpl::put_ZoomFactor(double zoomFactor) {
    STANDIN_CLOSED_GUARD("put_ZoomFactor");
    // The zoom is stored for the getter and reported, but not passed to the page or the widget.
    zoom_ = zoomFactor;
    say("put_ZoomFactor", {number_field(zoomFactor)});
    return S_OK;
}

// Sets both values directly instead of calling the two setters, so the report shows one line with
// five fields, as the host made one call.
HRESULT ControllerImpl::SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) {
    STANDIN_CLOSED_GUARD("SetBoundsAndZoomFactor");
    bounds_ = bounds;
    zoom_ = zoomFactor;
    if (auto* page = webview_->page()) page->set_bounds(bounds);
    if (keys_) keys_->set_bounds(bounds);
    say("SetBoundsAndZoomFactor",
        {std::to_string(bounds.left), std::to_string(bounds.top), std::to_string(bounds.right),
         std::to_string(bounds.bottom), number_field(zoomFactor)});
    return S_OK;
}

HRESULT ControllerImpl::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    STANDIN_CLOSED_GUARD("MoveFocus");
    say("MoveFocus", {std::to_string(reason)});
    // Only the key widget takes focus here; with a page or with neither, the call is just
    // reported.
    if (keys_) keys_->focus();
    return S_OK;
}

HRESULT ControllerImpl::get_ParentWindow(HWND* parentWindow) {
    if (!parentWindow) return E_POINTER;
    *parentWindow = parent_;
    return S_OK;
}

HRESULT ControllerImpl::put_ParentWindow(HWND parentWindow) {
    STANDIN_CLOSED_GUARD("put_ParentWindow");
    parent_ = parentWindow;
    say("put_ParentWindow", {hwnd_field(parentWindow)});
    // The page or widget was created under the earlier parent, so it has to be moved along with
    // the stored handle.
    if (auto* page = webview_->page()) page->set_parent(parentWindow);
    if (keys_) keys_->set_parent(parentWindow);
    return S_OK;
}

HRESULT ControllerImpl::NotifyParentWindowPositionChanged() {
    STANDIN_CLOSED_GUARD("NotifyParentWindowPositionChanged");
    say("NotifyParentWindowPositionChanged");
    return S_OK;
}

HRESULT ControllerImpl::Close() {
    // Reported before the check below, so a repeated Close is visible although it changes nothing.
    say("Close");
    if (closed_) return S_OK;
    // Set before the teardown. Releasing handlers can run host code, and a guarded call made from
    // there is then already refused.
    closed_ = true;
    webview_->mark_closed();
    // Drops the host's handlers, which may themselves hold references to this controller and would
    // otherwise keep both sides alive.
    events_.clear();
    keys_.reset();
    return S_OK;
}

HRESULT ControllerImpl::get_CoreWebView2(ICoreWebView2** coreWebView2) {
    say("get_CoreWebView2");
    if (!coreWebView2) return E_POINTER;
    *coreWebView2 = nullptr;
    // The out pointer was cleared first, so a caller refused here is left with null. On success a
    // copied reference is detached for the caller, and webview_ keeps its own.
    STANDIN_CLOSED_GUARD("get_CoreWebView2");
    *coreWebView2 = com_ptr<WebviewImpl>(webview_).detach();
    return S_OK;
}

HRESULT ControllerImpl::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) {
    if (!value) return E_POINTER;
    *value = background_;
    return S_OK;
}

HRESULT ControllerImpl::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) {
    STANDIN_CLOSED_GUARD("put_DefaultBackgroundColor");
    background_ = value;
    // Alpha comes first: opaque red is reported as 255, 255, 0, 0.
    say("put_DefaultBackgroundColor", {std::to_string(value.A), std::to_string(value.R),
                                       std::to_string(value.G), std::to_string(value.B)});
    return S_OK;
}

HRESULT ControllerImpl::get_RasterizationScale(double* scale) {
    if (!scale) return E_POINTER;
    *scale = rasterization_scale_;
    return S_OK;
}

// This setter and the two after it have no closed guard. They store the value for the matching
// getter and report it, with no effect on the page or the widget.
HRESULT ControllerImpl::put_RasterizationScale(double scale) {
    rasterization_scale_ = scale;
    say("put_RasterizationScale", {number_field(scale)});
    return S_OK;
}

HRESULT ControllerImpl::get_ShouldDetectMonitorScaleChanges(BOOL* value) {
    if (!value) return E_POINTER;
    *value = detect_scale_changes_;
    return S_OK;
}

HRESULT ControllerImpl::put_ShouldDetectMonitorScaleChanges(BOOL value) {
    detect_scale_changes_ = value;
    say("put_ShouldDetectMonitorScaleChanges", {bool_field(value)});
    return S_OK;
}

HRESULT ControllerImpl::get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) {
    if (!boundsMode) return E_POINTER;
    *boundsMode = bounds_mode_;
    return S_OK;
}

HRESULT ControllerImpl::put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) {
    bounds_mode_ = boundsMode;
    say("put_BoundsMode", {std::to_string(boundsMode)});
    return S_OK;
}

} // namespace standin

using namespace standin;

// The entry point the host's loader calls. It reports the request and its options, then posts the
// completion; the handler is never invoked from inside this call.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    std::int32_t checkRunningInstance, int runtimeType, PCWSTR userDataFolder,
    IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
    // The caller expects an HRESULT across a C interface, so an exception, such as a failed
    // allocation, is turned into a code here.
    try {
        // Comes first because the completion posted below runs code of this module after the call
        // has returned.
        pin_module();
        connect_control();
        report({"env", "CreateWebViewEnvironmentWithOptionsInternal",
                std::to_string(checkRunningInstance), std::to_string(runtimeType),
                field(userDataFolder)});
        // Done before the handler check, so the options are on record even for a call that is
        // refused.
        report_options(environmentOptions);
        if (!environmentCreatedHandler) return E_INVALIDARG;
        const auto forced = environment_failures().take();
        // The folder is copied into a string because the host's buffer need only last for this
        // call; null becomes an empty string.
        post_here([h = com_ptr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                       environmentCreatedHandler),
                   folder = std::wstring(userDataFolder ? userDataFolder : L""), forced] {
            com_ptr<EnvironmentImpl> environment;
            // With a forced result no environment is made, and the handler gets that code with a
            // null pointer.
            if (!forced) environment = make_com<EnvironmentImpl>(folder);
            const HRESULT hr = forced.value_or(S_OK);
            report({"env", "completed", hr_field(hr)});
            h->Invoke(hr, environment.get());
        });
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    report({"env", "DllCanUnloadNow"});
    // S_FALSE tells COM to keep the library loaded, which agrees with the pin taken at the first
    // create call.
    return S_FALSE;
}
