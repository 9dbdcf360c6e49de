// A download's starting event and its operation. "download-starting" raises
// DownloadStarting with a new operation, the webview's latest; "download-progress"
// and "download-state" drive that one; in browser mode "browser-download-begin"
// and "browser-download-progress" do the same for the browser's download of a
// guid. The operation holds what it was driven to (bytes, total, state, reason),
// raises BytesReceivedChanged and StateChanged when told, reports the host's
// add_ and remove_ calls on those events under its webview's subject, and leaves
// a file at its result path when it completes, as the runtime does.
#include "line_protocol.h"
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

#include <shlobj.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>

namespace standin {
namespace {

// Both parameters deduce T, so the value must have exactly the type the out pointer points to. A
// null pointer gives E_POINTER and nothing is written.
template <typename T> HRESULT give(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// Setters store the new values first and then invoke the handlers, which get no event args and
// have to read the change back through the getters. The object takes no lock of its own.
class DownloadOperationImpl final : public com_object<ICoreWebView2DownloadOperation>,
                                    public Reporter {
  public:
    DownloadOperationImpl(std::string subject, std::wstring uri, std::wstring path,
                          std::wstring mime, INT64 total)
        : com_object({&IID_ICoreWebView2DownloadOperation}), Reporter(std::move(subject)),
          uri_(std::move(uri)), path_(std::move(path)), mime_(std::move(mime)), total_(total) {}
    // Called from put_ResultFilePath of the starting event, so write_file and the browser copy use
    // the path the host chose instead of the proposed one.
    void set_result_path(std::wstring path) { path_ = std::move(path); }
    const std::wstring& result_path() const { return path_; }
    COREWEBVIEW2_DOWNLOAD_STATE state() const { return state_; }
    INT64 bytes() const { return bytes_; }
    // Runs when the host cancels, before the state changes.
    void on_cancel(std::function<void()> cancel) { on_cancel_ = std::move(cancel); }

    // The count of handlers that ran.
    std::size_t receive(INT64 bytes, std::optional<INT64> total) {
        // Stored before the handlers run, so get_BytesReceived called inside a handler already
        // returns the new count.
        bytes_ = bytes;
        // A line without a total keeps the earlier one: after a start with total 1000,
        // receive(400, nullopt) leaves 400 of 1000.
        if (total) total_ = *total;
        const auto hs =
            events_.handlers<ICoreWebView2BytesReceivedChangedEventHandler>("BytesReceivedChanged");
        for (auto& h : hs)
            h->Invoke(this, nullptr);
        return hs.size();
    }
    // State and reason are both set before the first handler runs, so a handler never sees a new
    // state with an old reason. The handlers run even when the state is the same as before.
    std::size_t change_state(COREWEBVIEW2_DOWNLOAD_STATE state,
                             COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
        state_ = state;
        reason_ = reason;
        const auto hs = events_.handlers<ICoreWebView2StateChangedEventHandler>("StateChanged");
        for (auto& h : hs)
            h->Invoke(this, nullptr);
        return hs.size();
    }
    // Writes to the path as it stands at the time of the call, and returns false when the file
    // could not be written.
    bool write_file() const { return write_whole_file(path_, "downloaded by the stand-in\n"); }

    HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(
        ICoreWebView2BytesReceivedChangedEventHandler* h, EventRegistrationToken* t) override {
        return add_reported("BytesReceivedChanged", h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken t) override {
        return remove_reported("BytesReceivedChanged", t);
    }
    // Kept in the same event table but without a report line, unlike the two events that go
    // through add_reported. Nothing in this class raises it.
    HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(
        ICoreWebView2EstimatedEndTimeChangedEventHandler* h, EventRegistrationToken* t) override {
        return events_.add("EstimatedEndTimeChanged", h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken t) override {
        events_.remove("EstimatedEndTimeChanged", t);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* h,
                                               EventRegistrationToken* t) override {
        return add_reported("StateChanged", h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken t) override {
        return remove_reported("StateChanged", t);
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return co_task_copy(uri_, value); }
    // Answers with an empty string and not an error, so a host that reads this property carries
    // on.
    HRESULT STDMETHODCALLTYPE get_ContentDisposition(LPWSTR* value) override {
        return co_task_copy(std::wstring(), value);
    }
    HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* value) override {
        return co_task_copy(mime_, value);
    }
    HRESULT STDMETHODCALLTYPE get_TotalBytesToReceive(INT64* value) override {
        return give(value, total_);
    }
    HRESULT STDMETHODCALLTYPE get_BytesReceived(INT64* value) override {
        return give(value, bytes_);
    }
    HRESULT STDMETHODCALLTYPE get_EstimatedEndTime(LPWSTR* value) override {
        return co_task_copy(std::wstring(), value);
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* value) override {
        return co_task_copy(path_, value);
    }
    HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* value) override {
        return give(value, state_);
    }
    HRESULT STDMETHODCALLTYPE
    get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* value) override {
        return give(value, reason_);
    }
    // The cancel callback runs first, so the browser is told before any StateChanged handler
    // reacts. The state set here also makes page_progress ignore what the browser still sends for
    // this download. No "raised" line is written, since the handler count is dropped.
    HRESULT STDMETHODCALLTYPE Cancel() override {
        if (on_cancel_) on_cancel_();
        change_state(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED,
                     COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED);
        return S_OK;
    }
    // Pause and Resume succeed without changing the state or raising an event; get_CanResume
    // answers FALSE to match.
    HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Resume() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* value) override { return give(value, FALSE); }

  private:
    // The token is read only after a successful add; a failed one is reported as "-". A
    // StateChanged handler that got token 3 is reported as "add_StateChanged" with "3".
    HRESULT add_reported(const char* event, IUnknown* handler, EventRegistrationToken* token) {
        const HRESULT hr = events_.add(event, handler, token);
        say(std::string("add_") + event, {SUCCEEDED(hr) ? std::to_string(token->value) : "-"});
        return hr;
    }
    // The host gets S_OK even for an unknown token; only the report tells the two cases apart,
    // with "1" for a handler that was removed and "0" for none found.
    HRESULT remove_reported(const char* event, EventRegistrationToken token) {
        const bool found = events_.remove(event, token);
        say(std::string("remove_") + event, {std::to_string(token.value), found ? "1" : "0"});
        return S_OK;
    }

    std::wstring uri_, path_, mime_;
    INT64 bytes_ = 0, total_;
    COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
    COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
    EventTable events_;
    // Empty for downloads the test drives itself; set only for those that come from the browser.
    std::function<void()> on_cancel_;
};

// Carries the host's answer to DownloadStarting. The cancel flag, handled flag and path may still
// change after the handlers return, for as long as a deferral is open, so they should be read only
// once the args have settled.
class DownloadStartingArgs final : public com_object<ICoreWebView2DownloadStartingEventArgs>,
                                   public Deferrable {
  public:
    DownloadStartingArgs(com_ptr<DownloadOperationImpl> operation, std::wstring path)
        : com_object({&IID_ICoreWebView2DownloadStartingEventArgs}), path_(std::move(path)),
          operation_(std::move(operation)) {}
    BOOL cancelled() const { return cancel_; }
    BOOL handled() const { return handled_; }
    const std::wstring& result_path() const { return path_; }

    // Copying the com_ptr adds a reference and detach passes it to the caller, who must release
    // it; the args keep their own.
    HRESULT STDMETHODCALLTYPE
    get_DownloadOperation(ICoreWebView2DownloadOperation** value) override {
        if (!value) return E_POINTER;
        *value = com_ptr<DownloadOperationImpl>(operation_).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override { return give(value, cancel_); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        // The budget is static, so all downloads in the process draw on the same one. A refused
        // call returns before the write and leaves the earlier answer in force.
        static FailureBudget refusals("ZELKOR_STANDIN_FAIL_DOWNLOAD_CANCEL");
        if (const auto refused = refusals.take()) return *refused;
        cancel_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* value) override {
        return co_task_copy(path_, value);
    }
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR value) override {
        static FailureBudget refusals("ZELKOR_STANDIN_FAIL_DOWNLOAD_RESULT_PATH");
        if (const auto refused = refusals.take()) return *refused;
        // A null path is taken as an empty one. The operation gets the same path at once, so
        // get_ResultFilePath gives one answer on both objects.
        path_ = value ? value : L"";
        operation_->set_result_path(path_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override { return give(value, handled_); }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override {
        static FailureBudget refusals("ZELKOR_STANDIN_FAIL_DOWNLOAD_DEFERRAL");
        // A refusal clears the out pointer so the host is not left with a stale value to release.
        // make_deferral is not reached, so this call adds nothing for settling to wait on.
        if (const auto refused = refusals.take()) {
            if (value) *value = nullptr;
            return *refused;
        }
        return make_deferral(this, value);
    }

  private:
    std::wstring path_;
    BOOL cancel_ = FALSE, handled_ = FALSE;
    com_ptr<DownloadOperationImpl> operation_;
};

// Each webview's latest download, by subject, for the lines that drive it.
std::mutex latest_lock;
// Allocated once and never freed, so no operation is released during static destruction at process
// exit. Callers must hold latest_lock while they use the map.
std::map<std::string, com_ptr<DownloadOperationImpl>>& latest_downloads() {
    static auto* map = new std::map<std::string, com_ptr<DownloadOperationImpl>>;
    return *map;
}

// Returns a counted copy, so the operation stays alive for the caller even if a new download
// replaces it after the lock is released. Without a download the pointer is null.
com_ptr<DownloadOperationImpl> latest_download(const std::string& subject) {
    std::lock_guard hold(latest_lock);
    const auto found = latest_downloads().find(subject);
    return found == latest_downloads().end() ? com_ptr<DownloadOperationImpl>() : found->second;
}

// Raises DownloadStarting for a new operation; `settled` runs once every
// deferral completed, after the `raised` report.
void start_operation(
    WebviewImpl* webview,
    const std::vector<com_ptr<ICoreWebView2DownloadStartingEventHandler>>& handlers,
    com_ptr<DownloadOperationImpl> operation,
    std::function<void(bool cancelled)> settled = nullptr) {
    auto args = make_com<DownloadStartingArgs>(operation, operation->result_path());
    for (auto& h : handlers)
        h->Invoke(webview, args.get());
    // The lambda may run long after this function returned, when the last deferral completes. It
    // therefore holds counted pointers to the webview and the args, and copies the handler count,
    // because `handlers` is only a reference to the caller's list.
    args->on_settled([self = com_ptr<WebviewImpl>(webview), args, n = handlers.size(), settled] {
        self->say("raised",
                  {"DownloadStarting", std::to_string(n), "cancel=" + bool_field(args->cancelled()),
                   "handled=" + bool_field(args->handled()),
                   "path=" + escape_field(to_utf8(args->result_path().c_str()))});
        // A BOOL from the host may be any nonzero number; the comparison turns it into a plain
        // bool.
        if (settled) settled(args->cancelled() != FALSE);
    });
}

void start_download(WebviewImpl* webview,
                    const std::vector<com_ptr<ICoreWebView2DownloadStartingEventHandler>>& handlers,
                    const Fields& line) {
    auto operation = make_com<DownloadOperationImpl>(
        webview->subject(), to_utf16(field_at(line, 2).value_or("")),
        to_utf16(field_at(line, 3).value_or("")), to_utf16(field_at(line, 4).value_or("")),
        number_at(line, 5).value_or(0));
    {
        // Registered before the handlers run, so the download can already be found while they do,
        // and it replaces an earlier one of the same subject. The lock ends with this block: the
        // handlers are host code and must not run under it.
        std::lock_guard hold(latest_lock);
        latest_downloads()[webview->subject()] = operation;
    }
    start_operation(webview, handlers, operation);
}

// Changes the state and reports it; `written` (completed only) says whether the
// file landed at the result path.
void report_state(WebviewImpl* webview, DownloadOperationImpl& operation,
                  COREWEBVIEW2_DOWNLOAD_STATE state, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason,
                  std::optional<bool> written) {
    std::vector<std::string> extra;
    if (written) extra.push_back("written=" + bool_field(*written));
    // The handlers run inside this call, so whatever they report comes before the "raised" line.
    // That line starts with the event name and count, which is why they are inserted ahead of
    // `written`: "StateChanged", "2", then the written field.
    const std::size_t n = operation.change_state(state, reason);
    extra.insert(extra.begin(), {"StateChanged", std::to_string(n)});
    webview->say("raised", std::move(extra));
}

void report_progress(WebviewImpl* webview, DownloadOperationImpl& operation, INT64 bytes,
                     std::optional<INT64> total) {
    const std::size_t n = operation.receive(bytes, total);
    webview->say("raised", {"BytesReceivedChanged", std::to_string(n)});
}

// Lines for a webview that never started a download are answered with a "no-download" error and
// change nothing.
void drive_download(WebviewImpl* webview, const std::string& verb, const Fields& line) {
    const com_ptr<DownloadOperationImpl> operation = latest_download(webview->subject());
    if (!operation) {
        report({"standin", "error", "no-download", webview->subject()});
        return;
    }
    if (verb == "download-progress") {
        // Missing bytes count as 0, while a missing total is passed on as empty so that the known
        // total stays.
        report_progress(webview, *operation.get(), number_at(line, 2).value_or(0),
                        number_at(line, 3));
        return;
    }
    const std::string state = field_at(line, 2).value_or("");
    const auto reason =
        static_cast<COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON>(number_at(line, 3).value_or(0));
    // write_file is evaluated as an argument, before the state changes, so the file is already
    // there when a StateChanged handler looks for it. A state other than "completed" or
    // "interrupted", or none, means in progress. A failed write shows only in `written`; the state
    // is completed all the same.
    if (state == "completed")
        report_state(webview, *operation.get(), COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED, reason,
                     operation->write_file());
    else
        report_state(webview, *operation.get(),
                     state == "interrupted" ? COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED
                                            : COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS,
                     reason, std::nullopt);
}

// Browser mode: the page's real downloads, by subject and the browser's guid.
// Progress that arrives before the handlers settled waits for them, as the
// runtime holds a download until DownloadStarting is answered.
struct PageDownload {
    // Shared with the args and with any host that kept it, so the operation may outlive this
    // entry.
    com_ptr<DownloadOperationImpl> operation;
    bool settled = false;
    // Whole lines in order of arrival, replayed through page_progress when the handlers have
    // settled.
    std::vector<Fields> waiting;
};

// Each webview's lines run on its own thread, so each thread keeps its own.
std::map<std::string, PageDownload>& page_downloads() {
    // Being thread_local, the map needs no lock, but an entry can be found only on the thread that
    // added it.
    thread_local std::map<std::string, PageDownload> map;
    return map;
}

std::wstring downloads_folder() {
    PWSTR path = nullptr;
    std::wstring folder;
    // A failed lookup gives an empty folder. The path is freed in both cases, as the shell
    // function requires, and CoTaskMemFree accepts null.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

// The browser's unix path as this process reaches it.
std::wstring wine_path(const std::string& unix_path) {
    // Wine maps drive Z: to the unix root by default, so "/tmp/dl/a.bin" becomes
    // "Z:\tmp\dl\a.bin".
    std::wstring path = L"Z:" + to_utf16(unix_path);
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// Without a browser page nothing is sent, so callers need not check the mode first.
void send_to_page(WebviewImpl* webview, const std::string& verb, const std::string& guid) {
    if (BrowserPage* page = webview->page()) page->send(verb, {guid});
}

void page_progress(WebviewImpl* webview, const std::string& key, const Fields& line) {
    // Unknown downloads are skipped silently. That covers lines that arrive after the download
    // ended or was cancelled in DownloadStarting, since both remove the entry.
    const auto found = page_downloads().find(key);
    if (found == page_downloads().end()) return;
    PageDownload& download = found->second;
    if (!download.settled) {
        download.waiting.push_back(line);
        return;
    }
    // An own reference is taken because the erase below destroys the entry and with it `download`.
    // Neither `download` nor `found` may be used after that.
    const com_ptr<DownloadOperationImpl> operation = download.operation;
    const std::string state = field_at(line, 5).value_or("inProgress");
    // A final state removes the entry before any handler runs, so a repeated final line finds
    // nothing and raises nothing.
    if (state != "inProgress") page_downloads().erase(found);
    // Cancelled here first: the browser's own "canceled" only confirms it.
    if (operation->state() != COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return;
    const INT64 bytes = number_at(line, 3).value_or(0);
    // Only a changed count raises BytesReceivedChanged. With the operation at 500 bytes, a
    // completed line that also says 500 goes straight to the state change.
    if (bytes != operation->bytes())
        report_progress(webview, *operation.get(), bytes, number_at(line, 4));
    if (state == "completed") {
        const std::wstring from = wine_path(field_at(line, 6).value_or(""));
        // FALSE lets the copy replace an existing file at the result path. It runs before the
        // state is reported, so handlers of a completed download find the file; if it fails, the
        // download ends as interrupted with FILE_FAILED.
        const bool copied =
            CopyFileW(from.c_str(), operation->result_path().c_str(), FALSE) != FALSE;
        report_state(webview, *operation.get(),
                     copied ? COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED
                            : COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED,
                     copied ? COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE
                            : COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED,
                     copied);
    } else if (state == "canceled") {
        report_state(webview, *operation.get(), COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED,
                     COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED, std::nullopt);
    }
}

// "browser-download-begin <guid> <uri> <suggested name> <total>": proposed at
// the Downloads folder under the suggested name, as the runtime proposes it.
void page_download_begins(
    WebviewImpl* webview,
    const std::vector<com_ptr<ICoreWebView2DownloadStartingEventHandler>>& handlers,
    const Fields& line) {
    const std::string guid = field_at(line, 2).value_or("");
    // The subject is part of the key because one thread's map may serve several webviews.
    // browser_download_progress builds the same key, and the two must stay alike.
    const std::string key = webview->subject() + " " + guid;
    auto operation = make_com<DownloadOperationImpl>(
        webview->subject(), to_utf16(field_at(line, 3).value_or("")),
        downloads_folder() + L"\\" + to_utf16(field_at(line, 4).value_or("download")),
        std::wstring(), number_at(line, 5).value_or(0));
    com_ptr<WebviewImpl> self(webview);
    // Lets the host's Cancel on the operation reach the browser. The callback holds a counted
    // pointer, so the webview lives at least as long as the operation does.
    operation->on_cancel([self, guid] { send_to_page(self.get(), "download-cancel", guid); });
    // The entry must exist before the event is raised: progress may arrive while a deferral is
    // open, and the settled callback looks the entry up by key.
    page_downloads()[key].operation = operation;
    start_operation(webview, handlers, operation, [self, key, guid](bool cancelled) {
        // Looked up again because time may have passed since the begin line. The map is per
        // thread, so the last deferral has to complete on the webview's own thread for the entry
        // to be found.
        const auto found = page_downloads().find(key);
        if (found == page_downloads().end()) return;
        if (cancelled) {
            // Removed before the browser is told, so its later lines for this guid are dropped.
            // The operation itself gets no state change here.
            page_downloads().erase(found);
            send_to_page(self.get(), "download-cancel", guid);
            return;
        }
        // Set before the replay, otherwise page_progress would queue the same lines again. The
        // exchange moves the list out of the entry first, because a replayed final line erases the
        // entry while the loop is still running.
        found->second.settled = true;
        for (const Fields& waiting : std::exchange(found->second.waiting, {}))
            page_progress(self.get(), key, waiting);
    });
}

// The host's DownloadStarting handlers of `webview`.
std::vector<com_ptr<ICoreWebView2DownloadStartingEventHandler>>
starting_handlers(WebviewImpl& webview) {
    return webview.handlers<ICoreWebView2DownloadStartingEventHandler>("DownloadStarting");
}

void download_starting(WebviewImpl& webview, const Fields& line) {
    start_download(&webview, starting_handlers(webview), line);
}

void download_progress_or_state(WebviewImpl& webview, const Fields& line) {
    // One function serves both verbs, so the verb is read back from the line to choose between
    // progress and state.
    drive_download(&webview, field_at(line, 1).value_or(""), line);
}

void browser_download_begin(WebviewImpl& webview, const Fields& line) {
    page_download_begins(&webview, starting_handlers(webview), line);
}

void browser_download_progress(WebviewImpl& webview, const Fields& line) {
    page_progress(&webview, webview.subject() + " " + field_at(line, 2).value_or(""), line);
}

const VerbRegistration registrations[] = {
    {"download-starting", download_starting},
    {"download-progress", download_progress_or_state},
    {"download-state", download_progress_or_state},
    {"browser-download-begin", browser_download_begin},
    {"browser-download-progress", browser_download_progress},
};

} // namespace
} // namespace standin
