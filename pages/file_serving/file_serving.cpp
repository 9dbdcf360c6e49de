#include "pages/file_serving/file_serving.h"

#include <shlwapi.h>

#include <optional>
#include <string>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/event_subscription.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "host/webview_slots.h"
#include "pages/file_serving/byte_ranges.h"
#include "pages/file_serving/unc_paths.h"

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

// The body for `range` from the file's stream; `range` becomes what the body
// holds when a closed part cannot be copied.
com_ptr<IStream> body_for(const com_ptr<IStream>& file, ByteRange& range) {
    if (range.status != 206) return file;
    if (!seek_to(file.get(), range.start)) return {};
    if (!range.closed()) return file;
    if (com_ptr<IStream> part = copied_part(file.get(), range.length)) return part;
    range = open_from_start(range);
    return seek_to(file.get(), range.start) ? file : com_ptr<IStream>();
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
    // Any failure leaves the request to WebView2.
    void serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
        com_ptr<ICoreWebView2WebResourceRequest> request;
        if (FAILED(args->get_Request(request.put())) || !request) return;
        const std::optional<std::string> path = unc_path_of(request_uri(request.get()));
        if (!path) return;
        const std::wstring wide_path = to_utf16(*path);
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        if (!GetFileAttributesExW(wide_path.c_str(), GetFileExInfoStandard, &attributes)) return;
        const std::uint64_t size =
            (static_cast<std::uint64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
        com_ptr<IStream> file;
        if (FAILED(SHCreateStreamOnFileEx(wide_path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE,
                                          FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, file.put())))
            return;
        ByteRange range = byte_range(range_header(request.get()), size);
        const com_ptr<IStream> body = body_for(file, range);
        if (!body) return;
        com_ptr<ICoreWebView2WebResourceResponse> response;
        if (!check_hr(environment_->CreateWebResourceResponse(
                          body.get(), range.status, to_utf16(reason_phrase(range)).c_str(),
                          to_utf16(response_headers(range)).c_str(), response.put()),
                      "CreateWebResourceResponse"))
            return;
        check_hr(args->put_Response(response.get()), "put_Response");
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
