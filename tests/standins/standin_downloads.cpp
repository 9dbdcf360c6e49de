// A download's starting event and its operation. The operation holds what the
// test drove it to (bytes, total, state, reason), raises BytesReceivedChanged
// and StateChanged when told, and writes a small file at its result path when
// it completes, as the runtime leaves the downloaded file there.
#include "standin_downloads.h"

#include "line_protocol.h"
#include "standin_args.h"
#include "standin_objects.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace standin {
namespace {

using Fields = std::vector<std::optional<std::string>>;

// A line that is too short and a field marked absent both give nullopt, so a caller's value_or
// covers the two cases alike.
std::optional<std::string> field_at(const Fields& line, std::size_t i) {
    return i < line.size() ? line[i] : std::nullopt;
}

// Base 0 reads the prefix, so "0x10" is 16 and "16" is 16. Text without digits gives 0, not
// nullopt, which is kept for a missing field.
std::optional<INT64> number_at(const Fields& line, std::size_t i) {
    const auto text = field_at(line, i);
    if (!text) return std::nullopt;
    return std::strtoll(text->c_str(), nullptr, 0);
}

// The shared getter body: a null out pointer gives E_POINTER and nothing is written.
template <typename T> HRESULT give(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

class DownloadOperationImpl final : public com_object<ICoreWebView2DownloadOperation> {
  public:
    DownloadOperationImpl(std::wstring uri, std::wstring path, std::wstring mime, INT64 total)
        : com_object({&IID_ICoreWebView2DownloadOperation}), uri_(std::move(uri)),
          path_(std::move(path)), mime_(std::move(mime)), total_(total) {}
    void set_result_path(std::wstring path) { path_ = std::move(path); }

    // The count of handlers that ran.
    std::size_t receive(INT64 bytes, std::optional<INT64> total) {
        // Set before the handlers run, so that get_BytesReceived already answers with the new
        // count inside them.
        bytes_ = bytes;
        // A missing total keeps the known one: after a total of 100, a line with just 40 bytes
        // reads as 40 of 100.
        if (total) total_ = *total;
        // A local list, so a handler that adds or removes registrations while running does not
        // disturb the loop or the returned count.
        const auto hs =
            events_.handlers<ICoreWebView2BytesReceivedChangedEventHandler>("BytesReceivedChanged");
        for (auto& h : hs)
            h->Invoke(this, nullptr);
        return hs.size();
    }
    std::size_t change_state(COREWEBVIEW2_DOWNLOAD_STATE state,
                             COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
        // State and reason change together before the event, so a handler can't see a new state
        // with an old reason. The event is raised even if the state is the same as before.
        state_ = state;
        reason_ = reason;
        const auto hs = events_.handlers<ICoreWebView2StateChangedEventHandler>("StateChanged");
        for (auto& h : hs)
            h->Invoke(this, nullptr);
        return hs.size();
    }
    // Writes a short fixed text, whatever the byte counts say. The result tells whether the file
    // could be written.
    bool write_file() const { return write_whole_file(path_, "downloaded by the stand-in\n"); }

    HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(
        ICoreWebView2BytesReceivedChangedEventHandler* h, EventRegistrationToken* t) override {
        return events_.add("BytesReceivedChanged", h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken t) override {
        events_.remove("BytesReceivedChanged", t);
        return S_OK;
    }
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
        return events_.add("StateChanged", h, t);
    }
    HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken t) override {
        events_.remove("StateChanged", t);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return co_task_copy(uri_, value); }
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
    HRESULT STDMETHODCALLTYPE Cancel() override {
        change_state(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED,
                     COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Resume() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_CanResume(BOOL* value) override { return give(value, FALSE); }

  private:
    std::wstring uri_, path_, mime_;
    INT64 bytes_ = 0, total_;
    COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
    COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
    EventTable events_;
};

// Collects the host's answer to DownloadStarting. Cancel and handled are only recorded here;
// start_operation reads them once the event has settled, so the last value written before then
// counts. The path is also passed on to the operation at once.
class DownloadStartingArgs final : public com_object<ICoreWebView2DownloadStartingEventArgs>,
                                   public Deferrable {
  public:
    DownloadStartingArgs(com_ptr<DownloadOperationImpl> operation, std::wstring path)
        : com_object({&IID_ICoreWebView2DownloadStartingEventArgs}), path_(std::move(path)),
          operation_(std::move(operation)) {}
    BOOL cancelled() const { return cancel_; }
    BOOL handled() const { return handled_; }
    const std::wstring& result_path() const { return path_; }

    HRESULT STDMETHODCALLTYPE
    get_DownloadOperation(ICoreWebView2DownloadOperation** value) override {
        // The copy adds a reference for the caller, and the event keeps its own.
        if (!value) return E_POINTER;
        *value = com_ptr<DownloadOperationImpl>(operation_).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override { return give(value, cancel_); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancel_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* value) override {
        return co_task_copy(path_, value);
    }
    // Null is taken as an empty path. The operation must be updated too, because write_file and
    // the page's copy use its path and not the one kept here.
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR value) override {
        path_ = value ? value : L"";
        operation_->set_result_path(path_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override { return give(value, handled_); }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled_ = value;
        return S_OK;
    }
    // The budget is shared by all downloads in the process. A refusal clears the out pointer, if
    // there is one, and makes no deferral, so the event does not wait for one.
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override {
        static FailureBudget refusals("ZELKOR_STANDIN_FAIL_DOWNLOAD_DEFERRAL");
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
// Callers must hold latest_lock. An entry stays until the next "download-starting" for the same
// subject replaces it. Page downloads are kept in page_downloads instead.
std::map<std::string, com_ptr<DownloadOperationImpl>>& latest_downloads() {
    static auto* map = new std::map<std::string, com_ptr<DownloadOperationImpl>>;
    return *map;
}

// Returns its own reference, so the operation stays alive after the lock is released even if a
// newer download takes its place. Empty if the webview has had none.
com_ptr<DownloadOperationImpl> latest_download(const std::string& subject) {
    std::lock_guard hold(latest_lock);
    const auto found = latest_downloads().find(subject);
    return found == latest_downloads().end() ? com_ptr<DownloadOperationImpl>() : found->second;
}

void start_download(WebviewImpl* webview,
                    const std::vector<com_ptr<ICoreWebView2DownloadStartingEventHandler>>& handlers,
                    const Fields& line) {
    const std::wstring path = to_utf16(field_at(line, 3).value_or(""));
    auto operation = make_com<DownloadOperationImpl>(to_utf16(field_at(line, 2).value_or("")), path,
                                                     to_utf16(field_at(line, 4).value_or("")),
                                                     number_at(line, 5).value_or(0));
    {
        std::lock_guard hold(latest_lock);
        latest_downloads()[webview->subject()] = operation;
    }
    auto args = make_com<DownloadStartingArgs>(operation, path);
    for (auto& h : handlers)
        h->Invoke(webview, args.get());
    args->on_settled([self = com_ptr<WebviewImpl>(webview), args, n = handlers.size()] {
        self->say("raised",
                  {"DownloadStarting", std::to_string(n), "cancel=" + bool_field(args->cancelled()),
                   "handled=" + bool_field(args->handled()),
                   "path=" + escape_field(to_utf8(args->result_path().c_str()))});
    });
}

void drive_download(WebviewImpl* webview, const std::string& verb, const Fields& line) {
    const com_ptr<DownloadOperationImpl> operation = latest_download(webview->subject());
    if (!operation) {
        report({"standin", "error", "no-download", webview->subject()});
        return;
    }
    if (verb == "download-progress") {
        const std::size_t n =
            operation->receive(number_at(line, 2).value_or(0), number_at(line, 3));
        webview->say("raised", {"BytesReceivedChanged", std::to_string(n)});
        return;
    }
    const std::string state = field_at(line, 2).value_or("");
    std::vector<std::string> extra;
    COREWEBVIEW2_DOWNLOAD_STATE value = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
    if (state == "completed") {
        value = COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
        extra.push_back("written=" + bool_field(operation->write_file()));
    } else if (state == "interrupted") {
        value = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
    }
    const std::size_t n = operation->change_state(
        value, static_cast<COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON>(number_at(line, 3).value_or(0)));
    extra.insert(extra.begin(), {"StateChanged", std::to_string(n)});
    webview->say("raised", std::move(extra));
}

} // namespace

bool is_download_verb(const std::string& verb) {
    return verb == "download-starting" || verb == "download-progress" || verb == "download-state";
}

void raise_download(WebviewImpl* webview,
                    const std::vector<com_ptr<ICoreWebView2DownloadStartingEventHandler>>& handlers,
                    const Fields& line) {
    const std::string verb = field_at(line, 1).value_or("");
    if (verb == "download-starting")
        start_download(webview, handlers, line);
    else
        drive_download(webview, verb, line);
}

} // namespace standin
