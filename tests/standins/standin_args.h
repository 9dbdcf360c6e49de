// Event-argument objects the stand-in hands to the host's handlers, and the small
// objects they lead to (deferrals, window features, responses). They only
// hold the values the test injected and record what the handlers answered.
#pragma once

#include "com_support.h"
#include "standin_host.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// `member` is pasted as an expression, so a getter can also compute its value, as the window
// features do with conditionals. A null out pointer gives E_POINTER before anything is written.
#define STANDIN_GET(method, type, member)                                                          \
    HRESULT STDMETHODCALLTYPE method(type* value) override {                                       \
        if (!value) return E_POINTER;                                                              \
        *value = member;                                                                           \
        return S_OK;                                                                               \
    }
// The HRESULT of co_task_copy becomes the getter's result, so a failed copy reaches the host.
#define STANDIN_GET_TEXT(method, member)                                                           \
    HRESULT STDMETHODCALLTYPE method(LPWSTR* value) override {                                     \
        return co_task_copy(member, value);                                                        \
    }
// Stores the value as given and reports nothing; setters that must report or accept a null string
// are written out by hand.
#define STANDIN_PUT(method, type, member)                                                          \
    HRESULT STDMETHODCALLTYPE method(type value) override {                                        \
        member = value;                                                                            \
        return S_OK;                                                                               \
    }

// Completing it (or dropping the last reference without completing) runs `done` once.
// Given the thread of its args, Complete from any other thread fails as the
// runtime's does (RPC_E_WRONG_THREAD) and is reported.
class DeferralImpl final : public com_object<ICoreWebView2Deferral> {
  public:
    explicit DeferralImpl(std::function<void()> done, DWORD thread = 0)
        : com_object({&IID_ICoreWebView2Deferral}), done_(std::move(done)), thread_(thread) {}
    ~DeferralImpl() override {
        if (done_) report({"standin", "deferral-released-uncompleted"});
        finish();
    }
    HRESULT STDMETHODCALLTYPE Complete() override {
        if (thread_ && GetCurrentThreadId() != thread_) {
            report({"standin", "wrong-thread", "Deferral.Complete"});
            return RPC_E_WRONG_THREAD;
        }
        if (!done_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        finish();
        return S_OK;
    }

  private:
    void finish() {
        if (auto done = std::exchange(done_, nullptr)) done();
    }
    std::function<void()> done_;
    DWORD thread_;
};

// Base for args that may be deferred: `settle` runs when the handlers are done and
// every deferral they took has completed.
class Deferrable {
  public:
    // Call this after the handlers have been invoked: with nothing outstanding it runs `settle` at
    // once, which before the handlers would see their defaults. With two deferrals taken, the
    // count goes 2, 1, 0 and the second completion runs it.
    void on_settled(std::function<void()> settle) {
        settle_ = std::move(settle);
        if (outstanding_ == 0) run_settle();
    }

  protected:
    // `owner` is the args object itself, kept alive until the deferral completes;
    // `thread`, when given, the only thread that may complete it.
    HRESULT make_deferral(IUnknown* owner, ICoreWebView2Deferral** out, DWORD thread = 0) {
        if (!out) return E_POINTER;
        ++outstanding_;
        *out = make_com<DeferralImpl>(
                   [this, keep = com_ptr<IUnknown>(owner)] {
                       if (--outstanding_ == 0) run_settle();
                   },
                   thread)
                   .detach();
        return S_OK;
    }

  private:
    void run_settle() {
        // Taking the callback out first makes it run at most once, even if the count reaches 0
        // again later, and releases whatever it captured.
        if (auto settle = std::exchange(settle_, nullptr)) settle();
    }
    // Deferrals handed out and not yet completed or released.
    int outstanding_ = 0;
    std::function<void()> settle_;
};

// Derives from the newest interface and lists all three IIDs, so a host asking for either older
// version gets the same object.
class NavigationStartingArgs final : public com_object<ICoreWebView2NavigationStartingEventArgs3> {
  public:
    NavigationStartingArgs(std::wstring uri, UINT64 id, BOOL user, BOOL redirected,
                           COREWEBVIEW2_NAVIGATION_KIND kind)
        : com_object({&IID_ICoreWebView2NavigationStartingEventArgs,
                      &IID_ICoreWebView2NavigationStartingEventArgs2,
                      &IID_ICoreWebView2NavigationStartingEventArgs3}),
          uri_(std::move(uri)), id_(id), user_(user), redirected_(redirected), kind_(kind) {}
    // Meaningful once the handlers have run; FALSE unless one of them called put_Cancel.
    BOOL cancelled() const { return cancel_; }

    STANDIN_GET_TEXT(get_Uri, uri_)
    STANDIN_GET(get_IsUserInitiated, BOOL, user_)
    STANDIN_GET(get_IsRedirected, BOOL, redirected_)
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
        // The out pointer is left untouched, so a host must check the result before using it.
        return E_NOTIMPL;
    }
    STANDIN_GET(get_Cancel, BOOL, cancel_)
    STANDIN_PUT(put_Cancel, BOOL, cancel_)
    STANDIN_GET(get_NavigationId, UINT64, id_)
    STANDIN_GET_TEXT(get_AdditionalAllowedFrameAncestors, ancestors_)
    HRESULT STDMETHODCALLTYPE put_AdditionalAllowedFrameAncestors(LPCWSTR value) override {
        // Null is stored as empty text, because a std::wstring must not be assigned from a null
        // pointer.
        ancestors_ = value ? value : L"";
        return S_OK;
    }
    STANDIN_GET(get_NavigationKind, COREWEBVIEW2_NAVIGATION_KIND, kind_)

  private:
    std::wstring uri_, ancestors_;
    UINT64 id_;
    BOOL user_, redirected_, cancel_ = FALSE;
    COREWEBVIEW2_NAVIGATION_KIND kind_;
};

// Success and status are stored separately and neither is derived from the other, so the creator
// must pass a pair that agrees. The id lets a host match this event to the NavigationStarting it
// ends.
class NavigationCompletedArgs final : public com_object<ICoreWebView2NavigationCompletedEventArgs> {
  public:
    NavigationCompletedArgs(UINT64 id, BOOL success, COREWEBVIEW2_WEB_ERROR_STATUS status)
        : com_object({&IID_ICoreWebView2NavigationCompletedEventArgs}), id_(id), success_(success),
          status_(status) {}
    STANDIN_GET(get_IsSuccess, BOOL, success_)
    STANDIN_GET(get_WebErrorStatus, COREWEBVIEW2_WEB_ERROR_STATUS, status_)
    STANDIN_GET(get_NavigationId, UINT64, id_)

  private:
    UINT64 id_;
    BOOL success_;
    COREWEBVIEW2_WEB_ERROR_STATUS status_;
};

// Read-only for the host: there is no setter, so nothing has to be read back after the handlers
// ran.
class ContentLoadingArgs final : public com_object<ICoreWebView2ContentLoadingEventArgs> {
  public:
    ContentLoadingArgs(UINT64 id, BOOL error_page)
        : com_object({&IID_ICoreWebView2ContentLoadingEventArgs}), id_(id),
          error_page_(error_page) {}
    STANDIN_GET(get_IsErrorPage, BOOL, error_page_)
    STANDIN_GET(get_NavigationId, UINT64, id_)

  private:
    UINT64 id_;
    BOOL error_page_;
};

class FileImpl final : public com_object<ICoreWebView2File> {
  public:
    explicit FileImpl(std::wstring path)
        : com_object({&IID_ICoreWebView2File}), path_(std::move(path)) {}
    STANDIN_GET_TEXT(get_Path, path_)

  private:
    std::wstring path_;
};

class ObjectCollection final : public com_object<ICoreWebView2ObjectCollectionView> {
  public:
    // Takes over the vector and its references, so the items live as long as the collection, even
    // after the event is over.
    explicit ObjectCollection(std::vector<com_ptr<IUnknown>> items)
        : com_object({&IID_ICoreWebView2ObjectCollectionView}), items_(std::move(items)) {}
    HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
        if (!value) return E_POINTER;
        *value = static_cast<UINT32>(items_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override {
        if (!value) return E_POINTER;
        // Valid indexes are 0 to count minus 1: with two items index 2 fails, and an empty
        // collection refuses every index. On success detach() passes one reference to the caller,
        // who must release it.
        if (index >= items_.size()) return E_INVALIDARG;
        *value = com_ptr<IUnknown>(items_[index]).detach();
        return S_OK;
    }

  private:
    std::vector<com_ptr<IUnknown>> items_;
};

// A page message: `text` set means the page posted a string; otherwise only JSON.
// An older runtime's args (`with_files` false) do not answer the interface
// that carries the attached files.
class WebMessageArgs final : public com_object<ICoreWebView2WebMessageReceivedEventArgs2> {
  public:
    WebMessageArgs(std::wstring source, std::wstring json, std::optional<std::wstring> text,
                   std::vector<std::wstring> files, bool with_files)
        : com_object({&IID_ICoreWebView2WebMessageReceivedEventArgs,
                      &IID_ICoreWebView2WebMessageReceivedEventArgs2}),
          source_(std::move(source)), json_(std::move(json)), text_(std::move(text)),
          files_(std::move(files)), with_files_(with_files) {}
    STANDIN_GET_TEXT(get_Source, source_)
    STANDIN_GET_TEXT(get_WebMessageAsJson, json_)
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
        // The result is nulled before the text is looked at, so a host that ignores the failure
        // does not read a stale pointer. An empty posted string still counts as text; only an
        // absent one gives E_INVALIDARG.
        if (!value) return E_POINTER;
        *value = nullptr;
        return text_ ? co_task_copy(*text_, value) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE
    get_AdditionalObjects(ICoreWebView2ObjectCollectionView** value) override {
        if (!value) return E_POINTER;
        std::vector<com_ptr<IUnknown>> items;
        // Each call builds new file objects and a new collection, so two calls give different
        // pointers for the same paths. Without files the host gets a collection with count 0, not
        // null.
        for (const auto& f : files_)
            items.emplace_back(make_com<FileImpl>(f).get());
        *value = make_com<ObjectCollection>(std::move(items)).detach();
        return S_OK;
    }

  protected:
    bool answers(REFIID iid) override {
        // Only the newer IID is refused. The base interface still answers, so the host's query
        // fails as it would on a runtime without file support.
        if (!with_files_ && IsEqualIID(iid, IID_ICoreWebView2WebMessageReceivedEventArgs2))
            return false;
        return com_object::answers(iid);
    }

  private:
    std::wstring source_, json_;
    std::optional<std::wstring> text_;
    std::vector<std::wstring> files_;
    bool with_files_;
};

class ProcessFailedArgs final : public com_object<ICoreWebView2ProcessFailedEventArgs> {
  public:
    explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
        : com_object({&IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
    STANDIN_GET(get_ProcessFailedKind, COREWEBVIEW2_PROCESS_FAILED_KIND, kind_)

  private:
    COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// The state a handler leaves is reported once every deferral it took completed.
class PermissionRequestedArgs final : public com_object<ICoreWebView2PermissionRequestedEventArgs>,
                                      public Deferrable {
  public:
    PermissionRequestedArgs(COREWEBVIEW2_PERMISSION_KIND kind, std::wstring uri, BOOL user)
        : com_object({&IID_ICoreWebView2PermissionRequestedEventArgs}), kind_(kind),
          uri_(std::move(uri)), user_(user) {}
    // Read it from the on_settled callback; earlier, a handler holding a deferral may still change
    // it.
    COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }

    STANDIN_GET_TEXT(get_Uri, uri_)
    STANDIN_GET(get_PermissionKind, COREWEBVIEW2_PERMISSION_KIND, kind_)
    STANDIN_GET(get_IsUserInitiated, BOOL, user_)
    STANDIN_GET(get_State, COREWEBVIEW2_PERMISSION_STATE, state_)
    STANDIN_PUT(put_State, COREWEBVIEW2_PERMISSION_STATE, state_)
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
        // Passing itself as owner keeps these args alive after the handlers return, so the host
        // can still set the state before it completes the deferral.
        return make_deferral(this, deferral);
    }

  private:
    COREWEBVIEW2_PERMISSION_KIND kind_;
    std::wstring uri_;
    BOOL user_;
    // Stays at DEFAULT when no handler answers, which tells an unanswered request from an explicit
    // allow or deny.
    COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

// The host's answer (put_Cancel) is reported once every deferral it took completed.
class ExternalUriSchemeArgs final
    : public com_object<ICoreWebView2LaunchingExternalUriSchemeEventArgs>,
      public Deferrable {
  public:
    ExternalUriSchemeArgs(std::wstring uri, std::wstring origin, BOOL user)
        : com_object({&IID_ICoreWebView2LaunchingExternalUriSchemeEventArgs}), uri_(std::move(uri)),
          origin_(std::move(origin)), user_(user) {}
    // Final only after settling, since a deferred handler can still call put_Cancel.
    BOOL cancelled() const { return cancel_; }

    STANDIN_GET_TEXT(get_Uri, uri_)
    STANDIN_GET_TEXT(get_InitiatingOrigin, origin_)
    STANDIN_GET(get_IsUserInitiated, BOOL, user_)
    STANDIN_GET(get_Cancel, BOOL, cancel_)
    STANDIN_PUT(put_Cancel, BOOL, cancel_)
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override {
        return make_deferral(this, value);
    }

  private:
    std::wstring uri_, origin_;
    BOOL user_, cancel_ = FALSE;
};

// What window.open asked for; a position or size the test left out is absent.
struct RequestedWindow {
    std::optional<std::pair<UINT32, UINT32>> position; // left, top
    std::optional<std::pair<UINT32, UINT32>> size;     // width, height
};

class WindowFeaturesImpl final : public com_object<ICoreWebView2WindowFeatures> {
  public:
    explicit WindowFeaturesImpl(RequestedWindow wanted)
        : com_object({&IID_ICoreWebView2WindowFeatures}), wanted_(wanted) {}
    // The flags tell an absent value from a real 0. With position 100,50 and no size, HasPosition
    // is TRUE, Left 100 and Top 50, while HasSize is FALSE and both Width and Height read 0.
    STANDIN_GET(get_HasPosition, BOOL, wanted_.position ? TRUE : FALSE)
    STANDIN_GET(get_HasSize, BOOL, wanted_.size ? TRUE : FALSE)
    STANDIN_GET(get_Left, UINT32, wanted_.position ? wanted_.position->first : 0)
    STANDIN_GET(get_Top, UINT32, wanted_.position ? wanted_.position->second : 0)
    STANDIN_GET(get_Height, UINT32, wanted_.size ? wanted_.size->second : 0)
    STANDIN_GET(get_Width, UINT32, wanted_.size ? wanted_.size->first : 0)
    STANDIN_GET(get_ShouldDisplayMenuBar, BOOL, TRUE)
    STANDIN_GET(get_ShouldDisplayStatus, BOOL, TRUE)
    STANDIN_GET(get_ShouldDisplayToolbar, BOOL, TRUE)
    STANDIN_GET(get_ShouldDisplayScrollBars, BOOL, TRUE)

  private:
    RequestedWindow wanted_;
};

// put_Handled and put_NewWindow are reported under the opener's subject as
// they happen; `name_of` gives the subject of the webview handed over.
class NewWindowArgs final : public com_object<ICoreWebView2NewWindowRequestedEventArgs>,
                            public Deferrable {
  public:
    NewWindowArgs(std::string subject, std::wstring uri, BOOL user, RequestedWindow wanted,
                  std::function<std::string(ICoreWebView2*)> name_of)
        : com_object({&IID_ICoreWebView2NewWindowRequestedEventArgs}), subject_(std::move(subject)),
          uri_(std::move(uri)), user_(user), wanted_(wanted), name_of_(std::move(name_of)) {}
    BOOL handled() const { return handled_; }
    // Borrowed pointer: the args keep the reference, so a caller that needs the webview for longer
    // must take its own.
    ICoreWebView2* new_window() const { return new_window_.get(); }
    const std::wstring& uri() const { return uri_; }

    STANDIN_GET_TEXT(get_Uri, uri_)
    // The real runtime refuses a webview it cannot hand the request to (one
    // that navigated already, or of another profile); a budget stands for that.
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* value) override {
        static FailureBudget refusals("ZELKOR_STANDIN_FAIL_PUT_NEW_WINDOW");
        if (const std::optional<HRESULT> hr = refusals.take()) {
            report({subject_, "put_NewWindow", value ? name_of_(value) : "-", "refused"});
            return *hr;
        }
        new_window_ = value;
        report({subject_, "put_NewWindow", value ? name_of_(value) : "-"});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** value) override {
        if (!value) return E_POINTER;
        *value = com_ptr<ICoreWebView2>(new_window_).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled_ = value;
        report({subject_, "put_Handled", bool_field(value)});
        return S_OK;
    }
    STANDIN_GET(get_Handled, BOOL, handled_)
    STANDIN_GET(get_IsUserInitiated, BOOL, user_)
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override {
        return make_deferral(this, value);
    }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** value) override {
        if (!value) return E_POINTER;
        *value = make_com<WindowFeaturesImpl>(wanted_).detach();
        return S_OK;
    }

  private:
    std::string subject_;
    std::wstring uri_;
    BOOL user_, handled_ = FALSE;
    RequestedWindow wanted_;
    std::function<std::string(ICoreWebView2*)> name_of_;
    // Holds the host's webview until the args go away, so it survives a deferral even if the host
    // drops its own reference.
    com_ptr<ICoreWebView2> new_window_;
};

class WebResourceResponseImpl final : public com_object<ICoreWebView2WebResourceResponse> {
  public:
    WebResourceResponseImpl(IStream* content, int status, std::wstring reason, std::wstring headers)
        : com_object({&IID_ICoreWebView2WebResourceResponse}), content_(content), status_(status),
          reason_(std::move(reason)), headers_(std::move(headers)) {}
    const std::wstring& headers() const { return headers_; }
    HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override {
        // Hands out the stored stream itself with an added reference, not a duplicate, so all
        // readers share one read position. Null content comes back as null with S_OK.
        if (!value) return E_POINTER;
        *value = com_ptr<IStream>(content_).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Content(IStream* value) override {
        content_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
        // No header object exists; the raw header text given at construction can be read through
        // headers() only.
        return E_NOTIMPL;
    }
    STANDIN_GET(get_StatusCode, int, status_)
    STANDIN_PUT(put_StatusCode, int, status_)
    STANDIN_GET_TEXT(get_ReasonPhrase, reason_)
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR value) override {
        // As with the other text setters, null becomes empty text.
        reason_ = value ? value : L"";
        return S_OK;
    }

  private:
    com_ptr<IStream> content_;
    int status_;
    std::wstring reason_, headers_;
};

#undef STANDIN_GET
#undef STANDIN_GET_TEXT
#undef STANDIN_PUT

} // namespace standin
