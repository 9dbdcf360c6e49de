#include "pages/file_serving/file_serving.h"

#include <shlwapi.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/detached_thread.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "common/ui_thread.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "host/webview_slots.h"
#include "pages/file_serving/byte_ranges.h"
#include "pages/file_serving/part_stream.h"
#include "pages/file_serving/unc_paths.h"
#include "wire/dispatcher.h"

namespace zelkor::file_serving {
namespace {

std::string request_uri(ICoreWebView2WebResourceRequest* request) {
    return read_co_string(request, &ICoreWebView2WebResourceRequest::get_Uri).value_or("");
}

std::string range_header(ICoreWebView2WebResourceRequest* request) {
    com_ptr<ICoreWebView2HttpRequestHeaders> headers;
    if (FAILED(request->get_Headers(headers.put())) || !headers) return {};
    const auto range =
        take_co_wstring([&](LPWSTR* out) { return headers->GetHeader(L"Range", out); });
    return range ? to_utf8(*range) : std::string();
}

bool read_exactly(IStream* from, BYTE* into, ULONG length) {
    while (length > 0) {
        ULONG got = 0;
        if (FAILED(from->Read(into, length, &got)) || got == 0) return false;
        into += got;
        length -= got;
    }
    return true;
}

// The next `length` bytes of `file` in a memory stream that owns its movable
// block; none when the block cannot be made or filled.
com_ptr<IStream> copied_part(IStream* file, std::uint64_t length) {
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length)));
    if (!block) {
        log_win32_failure(GetLastError(), "GlobalAlloc for a file range");
        return {};
    }
    {
        const LockedGlobal locked(block.get());
        if (!locked.data() ||
            !read_exactly(file, static_cast<BYTE*>(locked.data()), static_cast<ULONG>(length)))
            return {};
    }
    com_ptr<IStream> stream;
    if (!check_hr(CreateStreamOnHGlobal(block.get(), TRUE, stream.put()), "CreateStreamOnHGlobal"))
        return {};
    block.release(); // the stream frees it
    return stream;
}

bool seek_to(IStream* stream, std::uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return check_hr(stream->Seek(to, STREAM_SEEK_SET, nullptr), "seeking in a shared file");
}

// The body for `range` from the file's stream.
com_ptr<IStream> body_for(const com_ptr<IStream>& file, const ByteRange& range) {
    if (range.status != 206) return file;
    if (!seek_to(file.get(), range.start)) return {};
    if (!range.closed()) return file;
    if (range.copied())
        if (com_ptr<IStream> part = copied_part(file.get(), range.length)) return part;
    return part_stream(file, range.start, range.length);
}

// What a request is answered with; no body leaves it to WebView2.
struct Answer {
    com_ptr<IStream> body;
    ByteRange range;
};

// Worker thread: each call here may wait for the server for as long as the
// network lets it.
Answer answer_from_share(const std::wstring& path, std::string_view range_header) {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return {};
    const std::uint64_t size =
        (static_cast<std::uint64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    com_ptr<IStream> file;
    if (FAILED(SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE,
                                      FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, file.put())))
        return {};
    Answer answer;
    answer.range = byte_range(range_header, size);
    answer.body = body_for(file, answer.range);
    return answer;
}

// One request waiting for its worker. The args, deferral and environment are
// the UI thread's: they are used and released there, and when the answer
// cannot reach that thread (shutdown has begun) they are left to the end of
// the process rather than released on the worker.
class DeferredRequest {
  public:
    DeferredRequest(com_ptr<ICoreWebView2WebResourceRequestedEventArgs> args,
                    com_ptr<ICoreWebView2Deferral> deferral,
                    com_ptr<ICoreWebView2Environment> environment)
        : ui_thread_(GetCurrentThreadId()),
          objects_(new Objects{std::move(args), std::move(deferral), std::move(environment)}) {}
    DeferredRequest(const DeferredRequest&) = delete;
    DeferredRequest& operator=(const DeferredRequest&) = delete;
    ~DeferredRequest() {
        if (GetCurrentThreadId() != ui_thread_) (void)objects_.release();
    }

    // UI thread: sets the response when there is a body, then lets the
    // request go on.
    void complete(const Answer& answer) {
        if (answer.body) respond(answer);
        check_hr(objects_->deferral->Complete(), "completing a file request");
    }

  private:
    struct Objects {
        com_ptr<ICoreWebView2WebResourceRequestedEventArgs> args;
        com_ptr<ICoreWebView2Deferral> deferral;
        com_ptr<ICoreWebView2Environment> environment;
    };

    void respond(const Answer& answer) {
        const ByteRange& range = answer.range;
        com_ptr<ICoreWebView2WebResourceResponse> response;
        if (!check_hr(objects_->environment->CreateWebResourceResponse(
                          answer.body.get(), range.status, to_utf16(reason_phrase(range)).c_str(),
                          to_utf16(response_headers(range)).c_str(), response.put()),
                      "CreateWebResourceResponse"))
            return;
        check_hr(objects_->args->put_Response(response.get()), "put_Response");
    }

    DWORD ui_thread_;
    std::unique_ptr<Objects> objects_;
};

// Worker thread: finds the answer and hands it, with the only reference to
// `pending`, to the UI thread, so the request is released there.
void serve_from_share(std::shared_ptr<DeferredRequest> pending, const std::wstring& path,
                      const std::string& range_header) {
    guarded("reading a shared file", [&] {
        auto answer = std::make_shared<Answer>();
        guarded("reading a shared file", [&] { *answer = answer_from_share(path, range_header); });
        // A post that fails frees the task here, and `pending` leaves its objects unreleased.
        wire::post_to_ui(std::make_unique<UiTask>([pending = std::move(pending), answer] {
            guarded("answering a file request", [&] { pending->complete(*answer); });
        }));
    });
}

class UncHandler final
    : public com_object<UncHandler, ICoreWebView2WebResourceRequestedEventHandler> {
  public:
    explicit UncHandler(com_ptr<ICoreWebView2Environment> environment)
        : environment_(std::move(environment)) {}

    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*,
                                     ICoreWebView2WebResourceRequestedEventArgs* args) override {
        guarded("file request", [&] {
            if (args) serve(args);
        });
        return S_OK;
    }

  private:
    // Only the URL and header are read here; the share is reached on a worker
    // while the request is deferred, so a slow or unreachable server holds up
    // that request alone. Any failure leaves the request to WebView2.
    void serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
        com_ptr<ICoreWebView2WebResourceRequest> request;
        if (FAILED(args->get_Request(request.put())) || !request) return;
        const std::optional<std::string> path = unc_path_of(request_uri(request.get()));
        if (!path) return;
        std::wstring wide_path = to_utf16(*path);
        std::string range = range_header(request.get());
        com_ptr<ICoreWebView2Deferral> deferral;
        if (!check_hr(args->GetDeferral(deferral.put()), "GetDeferral (file request)") || !deferral)
            return;
        auto pending = std::make_shared<DeferredRequest>(
            com_ptr<ICoreWebView2WebResourceRequestedEventArgs>::share(args), deferral,
            environment_);
        if (!start_detached(
                [pending, wide_path = std::move(wide_path), range = std::move(range)]() mutable {
                    serve_from_share(std::move(pending), wide_path, range);
                })) {
            log_win32_failure(GetLastError(), "CreateThread (file request)");
            pending->complete({});
        }
    }

    com_ptr<ICoreWebView2Environment> environment_;
};

using Subscription = EventSubscription<ICoreWebView2, EventRegistrationToken>;

// The area serves until the process ends (the area list is never destroyed),
// so its subscriptions are never removed from a webview that may already be
// gone at exit.
class FileServingArea final : public host::Area {
  public:
    explicit FileServingArea(host::Context& context) : subscriptions_(context.seams) {
        context.seams.on_webview_ready([this](const host::WebviewReady& ready) { attach(ready); });
    }

  private:
    void attach(const host::WebviewReady& ready) {
        if (!ready.webview || !ready.environment) return;
        com_ptr<ICoreWebView2Environment> environment = ready.environment();
        if (!environment) return;
        if (!check_hr(ready.webview->AddWebResourceRequestedFilter(
                          L"file://*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
                      "AddWebResourceRequestedFilter"))
            return;
        subscriptions_[ready.window_id] = subscribe(
            ready.webview, &ICoreWebView2::add_WebResourceRequested,
            &ICoreWebView2::remove_WebResourceRequested,
            make_com<UncHandler>(std::move(environment)).get(), "add_WebResourceRequested");
    }

    host::WebviewSlots<Subscription> subscriptions_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<FileServingArea>(context);
}

} // namespace zelkor::file_serving
