#include "pages/downloads/downloads.h"

#include <shlobj.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/env_settings_win.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "host/webview_slots.h"
#include "pages/downloads/download_rules.h"
#include "pages/kit/file_dialog.h"
#include "windows/window_state.h"
#include "wire/dispatcher.h"
#include "wire/pipe_transport.h"

namespace zelkor::downloads {
namespace {

using Operation = ICoreWebView2DownloadOperation;
using StartingArgs = ICoreWebView2DownloadStartingEventArgs;

void send(const DownloadEvent& event) {
    wire::send_line(download_line(event));
}

std::string downloads_folder() {
    const std::optional<std::wstring> known = take_co_wstring(
        [](LPWSTR* out) { return SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, out); });
    return downloads_folder_from(known ? std::optional(to_utf8(*known)) : std::nullopt,
                                 read_setting(EnvId::user_profile));
}

bool path_exists(const std::string& path) {
    return GetFileAttributesW(to_utf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether two paths name one file: Windows names ignore case.
bool same_path(const std::string& a, const std::string& b) {
    const std::wstring wide_a = to_utf16(a), wide_b = to_utf16(b);
    return CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

// Where WebView2 saves a download it was given no target for (or refused
// one): its own proposal; empty when that cannot be read.
std::string runtime_target(StartingArgs* args) {
    return read_co_string(args, &StartingArgs::get_ResultFilePath).value_or("");
}

// The save dialog's choice; empty when it was cancelled or failed.
std::string choose_save_path(const std::string& file_name) {
    page_kit::FileDialogOptions options;
    options.kind = page_kit::FileDialogOptions::Kind::save;
    options.owner = windows::main_window();
    options.file_name = to_utf16(file_name);
    options.initial_folder = to_utf16(downloads_folder());
    const std::vector<std::wstring> chosen = page_kit::show_file_dialog(options);
    return chosen.empty() ? std::string() : to_utf8(chosen.front());
}

// A download that has started and not ended: the window it came from, the
// file it is written to (which exists only once it completes) and its watchers.
struct Running {
    std::string window_id;
    std::string target;
    EventSubscription<Operation, EventRegistrationToken> progress, state;
};

// The area serves until the process ends (the area list is never destroyed),
// so its watchers and subscriptions are never removed from a runtime that may
// already be gone at exit; the handlers it makes may hold it by reference.
class DownloadsArea final : public host::Area {
  public:
    explicit DownloadsArea(host::Context& context)
        : context_(context), subscriptions_(context.seams) {
        context.seams.on_webview_ready([this](const host::WebviewReady& ready) { attach(ready); });
        // A closed window's webview raises nothing more about its downloads.
        context.seams.on_webview_gone([this](const std::string& id) {
            std::erase_if(running_,
                          [&](const auto& entry) { return entry.second.window_id == id; });
        });
    }

    void start(StartingArgs* args, const std::string& window_id);
    void begin(StartingArgs* args, Operation* operation, DownloadEvent download,
               const std::string& window_id, const std::string& path);
    // The download is over: nothing more to watch, and its target is free.
    void finished(std::uint32_t id) { running_.erase(id); }

  private:
    void attach(const host::WebviewReady& ready);
    void ask_for_target(StartingArgs* args, Operation* operation, DownloadEvent download,
                        const std::string& window_id);
    void refuse(StartingArgs* args, Operation* operation, DownloadEvent download,
                const std::string& window_id, DownloadState refused);
    void watch(Operation* operation, DownloadEvent download, const std::string& window_id,
               const std::string& path);
    std::string automatic_target(const std::string& file_name,
                                 const std::string& proposed_path) const;

    host::Context& context_;
    // Ids run on across every window for the life of the process.
    std::uint32_t sequence_ = 0;
    // By download id, until the download ends or its window is gone.
    std::map<std::uint32_t, Running> running_;
    // The DownloadStarting registration of each window's webview.
    host::WebviewSlots<EventSubscription<ICoreWebView2_4, EventRegistrationToken>> subscriptions_;
};

class DownloadProgressHandler final
    : public com_object<DownloadProgressHandler, ICoreWebView2BytesReceivedChangedEventHandler> {
  public:
    explicit DownloadProgressHandler(DownloadEvent download) : download_(std::move(download)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Operation* operation, IUnknown*) override {
        guarded("download progress", [&] {
            if (!operation || !spacing_.take(GetTickCount64())) return;
            INT64 bytes = 0, total = 0;
            check_hr(operation->get_BytesReceived(&bytes), "reading a download's bytes");
            check_hr(operation->get_TotalBytesToReceive(&total), "reading a download's size");
            DownloadEvent event = download_;
            event.state = DownloadState::progress;
            event.bytes = bytes;
            event.total = reported_total(total);
            send(event);
        });
        return S_OK;
    }

  private:
    DownloadEvent download_;
    ProgressSpacing spacing_;
};

class DownloadStateHandler final
    : public com_object<DownloadStateHandler, ICoreWebView2StateChangedEventHandler> {
  public:
    DownloadStateHandler(DownloadsArea& area, DownloadEvent download)
        : area_(area), download_(std::move(download)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Operation* operation, IUnknown*) override {
        guarded("download state", [&] {
            if (!operation) return;
            COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
            if (!check_hr(operation->get_State(&state), "reading a download's state") ||
                state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS)
                return;
            DownloadEvent event = download_;
            if (state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED) {
                event.state = DownloadState::done;
            } else {
                COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason =
                    COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
                check_hr(operation->get_InterruptReason(&reason), "reading why a download ended");
                event = interrupted_event(std::move(event), static_cast<int>(reason));
            }
            send(event);
            // Removing the handlers may drop the source's reference to this one.
            const com_ptr<DownloadStateHandler> keep = com_ptr<DownloadStateHandler>::share(this);
            area_.finished(download_.id);
        });
        return S_OK;
    }

  private:
    DownloadsArea& area_;
    DownloadEvent download_;
};

// A file name is taken while a file of that name exists or a running download
// will write it: WebView2 creates the file only when the download completes.
std::string DownloadsArea::automatic_target(const std::string& file_name,
                                            const std::string& proposed_path) const {
    const std::string folder = downloads_folder();
    if (folder.empty()) return proposed_path;
    return free_target_path(folder, file_name, [&](const std::string& path) {
        if (path_exists(path)) return true;
        for (const auto& [id, running] : running_)
            if (same_path(running.target, path)) return true;
        return false;
    });
}

// Gives the download its target, or cancels it when there is none, and
// watches it from then on.
void DownloadsArea::begin(StartingArgs* args, Operation* operation, DownloadEvent download,
                          const std::string& window_id, const std::string& path) {
    if (path.empty()) {
        refuse(args, operation, std::move(download), window_id, DownloadState::cancelled);
        return;
    }
    const bool targeted =
        check_hr(args->put_ResultFilePath(to_utf16(path).c_str()), "setting a download's target");
    watch(operation, std::move(download), window_id, targeted ? path : runtime_target(args));
}

// Cancels the download and reports it `refused`. A download WebView2 would not
// cancel goes on where WebView2 proposed, and is reported as it runs.
void DownloadsArea::refuse(StartingArgs* args, Operation* operation, DownloadEvent download,
                           const std::string& window_id, DownloadState refused) {
    if (check_hr(args->put_Cancel(TRUE), "cancelling a download")) {
        download.state = refused;
        send(download);
        return;
    }
    watch(operation, std::move(download), window_id, runtime_target(args));
}

// Reports the download started at `path` and watches it until it ends. Its
// record is kept even when a watcher could not be added, so its target is not
// handed to another download.
void DownloadsArea::watch(Operation* operation, DownloadEvent download,
                          const std::string& window_id, const std::string& path) {
    if (!path.empty()) download.filename = std::string(last_path_part(path));
    download.path = path;
    download.state = DownloadState::started;
    send(download);
    Running running{window_id, path, {}, {}};
    running.progress = subscribe(
        operation, &Operation::add_BytesReceivedChanged, &Operation::remove_BytesReceivedChanged,
        make_com<DownloadProgressHandler>(download).get(), "add_BytesReceivedChanged");
    running.state =
        subscribe(operation, &Operation::add_StateChanged, &Operation::remove_StateChanged,
                  make_com<DownloadStateHandler>(*this, download).get(), "add_StateChanged");
    running_[download.id] = std::move(running);
}

// A download waiting for the save dialog, which runs after the event handler
// has returned. The deferral is completed on every path, a post that never
// ran included (the download is then cancelled).
class AskedDownload {
  public:
    AskedDownload(DownloadsArea& area, StartingArgs* args, Operation* operation,
                  com_ptr<ICoreWebView2Deferral> deferral, DownloadEvent download,
                  std::string window_id)
        : area_(area), args_(com_ptr<StartingArgs>::share(args)),
          operation_(com_ptr<Operation>::share(operation)), deferral_(std::move(deferral)),
          download_(std::move(download)), window_id_(std::move(window_id)) {}
    AskedDownload(const AskedDownload&) = delete;
    AskedDownload& operator=(const AskedDownload&) = delete;
    ~AskedDownload() {
        if (!deferral_) return;
        if (!begun_) check_hr(args_->put_Cancel(TRUE), "cancelling an unasked download");
        check_hr(deferral_->Complete(), "completing a download's deferral");
    }

    void run() {
        begun_ = true;
        area_.begin(args_.get(), operation_.get(), download_, window_id_,
                    choose_save_path(download_.filename));
    }

  private:
    DownloadsArea& area_;
    com_ptr<StartingArgs> args_;
    com_ptr<Operation> operation_;
    com_ptr<ICoreWebView2Deferral> deferral_;
    DownloadEvent download_;
    std::string window_id_;
    bool begun_ = false;
};

void DownloadsArea::ask_for_target(StartingArgs* args, Operation* operation, DownloadEvent download,
                                   const std::string& window_id) {
    com_ptr<ICoreWebView2Deferral> deferral;
    if (!check_hr(args->GetDeferral(deferral.put()), "deferring a download") || !deferral) {
        begin(args, operation, download, window_id, choose_save_path(download.filename));
        return;
    }
    auto asked = std::make_shared<AskedDownload>(*this, args, operation, std::move(deferral),
                                                 std::move(download), window_id);
    wire::post_to_ui(std::make_unique<UiTask>(
        [asked] { guarded("asking where a download goes", [&] { asked->run(); }); }));
}

class DownloadStartHandler final
    : public com_object<DownloadStartHandler, ICoreWebView2DownloadStartingEventHandler> {
  public:
    DownloadStartHandler(DownloadsArea& area, std::string window_id)
        : area_(area), window_id_(std::move(window_id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, StartingArgs* args) override {
        guarded("download starting", [&] {
            if (args) area_.start(args, window_id_);
        });
        return S_OK;
    }

  private:
    DownloadsArea& area_;
    std::string window_id_;
};

void DownloadsArea::start(StartingArgs* args, const std::string& window_id) {
    DownloadEvent download;
    download.id = ++sequence_;
    com_ptr<Operation> operation;
    check_hr(args->get_DownloadOperation(operation.put()), "get_DownloadOperation");
    if (operation) download.url = read_co_string(operation.get(), &Operation::get_Uri).value_or("");
    const std::string proposed =
        read_co_string(args, &StartingArgs::get_ResultFilePath).value_or("");
    download.filename = proposed_file_name(proposed);
    check_hr(args->put_Handled(TRUE), "taking a download over");
    switch (context_.facts.settings.downloads) {
    case DownloadPolicy::deny:
        refuse(args, operation.get(), std::move(download), window_id, DownloadState::denied);
        return;
    case DownloadPolicy::ask:
        ask_for_target(args, operation.get(), std::move(download), window_id);
        return;
    case DownloadPolicy::automatic:
        begin(args, operation.get(), download, window_id,
              automatic_target(download.filename, proposed));
        return;
    }
}

void DownloadsArea::attach(const host::WebviewReady& ready) {
    if (!ready.webview) return;
    auto& subscription = subscriptions_[ready.window_id];
    subscription = {};
    // Older runtimes have no download events: WebView2 keeps its own UI there.
    const auto webview4 =
        com_ptr<ICoreWebView2>::share(ready.webview).query<ICoreWebView2_4>(IID_ICoreWebView2_4);
    if (!webview4) return;
    subscription = subscribe(webview4.get(), &ICoreWebView2_4::add_DownloadStarting,
                             &ICoreWebView2_4::remove_DownloadStarting,
                             make_com<DownloadStartHandler>(*this, ready.window_id).get(),
                             "add_DownloadStarting");
}

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<DownloadsArea>(context);
}

} // namespace zelkor::downloads
