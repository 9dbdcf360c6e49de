// The request, its headers and the event args of WebResourceRequested. After
// the handlers ran, the body of the response they set is read from its stream
// (from where the stream stands, as the runtime reads it) and reported: all of
// it in hex up to 4096 bytes, else its first and last 32 bytes, so a test can
// check a small file byte for byte and a benchmark can read a large one.
#include "line_protocol.h"
#include "standin_args.h"
#include "standin_objects.h"
#include "verbs/verb_table.h"

#include <algorithm>
#include <map>

namespace standin {
namespace {

// Raises WebResourceRequested for an injected request and reports the response the handlers chose.
// The headers go into a request and the request into the event args, which the handlers query and
// answer through put_Response. Once the args settle, the stored response is turned into text
// fields, and its stream is read to the end as part of that. Reading therefore moves the stream's
// position, and it happens only after the last deferral is done.
constexpr std::size_t kWholeBodyLimit = 4096;
// Must not exceed kWholeBodyLimit: the first bytes of a long body are cut from a buffer that is
// filled only up to that limit.
constexpr std::size_t kBodyEdge = 32;

// Folds only A to Z, whatever the locale: "Range" becomes "range", and other characters pass
// through unchanged.
std::wstring lower(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// Header names compare without case, as in HTTP.
class RequestHeaders final : public com_object<ICoreWebView2HttpRequestHeaders> {
  public:
    RequestHeaders() : com_object({&IID_ICoreWebView2HttpRequestHeaders}) {}
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
        if (!name || !value) return E_POINTER;
        *value = nullptr;
        const auto found = values_.find(lower(name));
        // The out value was set to null above, so a caller that ignores the error does not find a
        // stale pointer.
        if (found == values_.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        return co_task_copy(found->second, value);
    }
    HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR,
                                         ICoreWebView2HttpHeadersCollectionIterator**) override {
        // Headers can be looked up by name only; enumeration fails and leaves the out pointer
        // untouched.
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override {
        if (!name || !value) return E_POINTER;
        *value = values_.count(lower(name)) ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) override {
        if (!name || !value) return E_INVALIDARG;
        // The key is the lowercased name, so setting "Range" and then "range" replaces the value
        // instead of adding a second entry. The original spelling is not kept.
        values_[lower(name)] = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) override {
        if (!name) return E_INVALIDARG;
        // Removing a name that is not there also succeeds.
        values_.erase(lower(name));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator**) override {
        return E_NOTIMPL;
    }

  private:
    std::map<std::wstring, std::wstring> values_;
};

class ResourceRequest final : public com_object<ICoreWebView2WebResourceRequest> {
  public:
    ResourceRequest(std::wstring uri, com_ptr<RequestHeaders> headers)
        : com_object({&IID_ICoreWebView2WebResourceRequest}), uri_(std::move(uri)),
          headers_(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return co_task_copy(uri_, value); }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR value) override {
        if (!value) return E_INVALIDARG;
        uri_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* value) override {
        return co_task_copy(method_, value);
    }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR value) override {
        if (!value) return E_INVALIDARG;
        method_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        // Success with a null stream means the request has no body.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    // The copied com_ptr takes a reference of its own and detach passes it to the caller, who must
    // release it; the request keeps its own. The caller gets the live object, so later header
    // changes show through it.
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** value) override {
        if (!value) return E_POINTER;
        *value = com_ptr<RequestHeaders>(headers_).detach();
        return S_OK;
    }

  private:
    std::wstring uri_, method_ = L"GET";
    com_ptr<RequestHeaders> headers_;
};

// As the runtime's, the args answer only on the thread that raised the event.
class ResourceRequestedArgs final : public com_object<ICoreWebView2WebResourceRequestedEventArgs>,
                                    public Deferrable {
  public:
    // The constructor records the current thread as the event's thread, so the args must be built
    // on the thread that raises the event.
    explicit ResourceRequestedArgs(com_ptr<ResourceRequest> request)
        : com_object({&IID_ICoreWebView2WebResourceRequestedEventArgs}),
          request_(std::move(request)), thread_(GetCurrentThreadId()) {}
    ICoreWebView2WebResourceResponse* response() const { return response_.get(); }

    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** value) override {
        if (!value) return E_POINTER;
        *value = com_ptr<ResourceRequest>(request_).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** value) override {
        if (!value) return E_POINTER;
        *value = com_ptr<ICoreWebView2WebResourceResponse>(response_).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
        // A call from another thread is reported and refused before the assignment, so a response
        // set earlier stays in place.
        if (GetCurrentThreadId() != thread_) {
            report({"standin", "wrong-thread", "put_Response"});
            return RPC_E_WRONG_THREAD;
        }
        // The last call wins, and a null clears the response, which is then reported as
        // no-response.
        response_ = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) override {
        return make_deferral(this, value, thread_);
    }
    HRESULT STDMETHODCALLTYPE
    get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* value) override {
        if (!value) return E_POINTER;
        *value = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA;
        return S_OK;
    }

  private:
    com_ptr<ResourceRequest> request_;
    com_ptr<ICoreWebView2WebResourceResponse> response_;
    DWORD thread_;
};

// Writes two digits per byte, high half first: the byte 0x3a gives "3a".
std::string hex(const std::vector<unsigned char>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// "length=N body=<hex> stream=global|other", or "read-error=<hr>".
std::vector<std::string> body_fields(IStream* stream) {
    // stream=none tells a missing stream from an empty one, which also has length 0 but ends in
    // global or other.
    if (!stream) return {"length=0", "body=", "stream=none"};
    HGLOBAL block = nullptr;
    // This succeeds only for a stream built on a global memory block. Just the success is used,
    // not the handle.
    const bool global = SUCCEEDED(GetHGlobalFromStream(stream, &block));
    std::vector<unsigned char> head, tail;
    // One buffer per thread: a benchmark's figure should not pay for it each time.
    thread_local std::vector<unsigned char> chunk(1 << 20);
    unsigned long long length = 0;
    for (;;) {
        ULONG got = 0;
        const HRESULT hr = stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &got);
        // A failed read discards what was gathered so far: the error becomes the only body field,
        // with no length.
        if (FAILED(hr)) return {"read-error=" + hresult_field(hr)};
        // A short read does not end the loop, only one that brings no bytes.
        if (got == 0) break;
        length += got;
        // Takes only what still fits: with 4000 bytes held, a read of 500 adds 96, and later reads
        // add nothing.
        const std::size_t to_head = std::min<std::size_t>(kWholeBodyLimit - head.size(), got);
        head.insert(head.end(), chunk.begin(), chunk.begin() + to_head);
        // Each read adds at most its last 32 bytes, then the tail is trimmed to 32 again. After
        // reads of 1000 and 10 bytes it holds 42, and the trim leaves the last 22 of the first
        // read and all 10 of the second.
        tail.insert(tail.end(), chunk.begin() + (got > kBodyEdge ? got - kBodyEdge : 0),
                    chunk.begin() + got);
        if (tail.size() > kBodyEdge) tail.erase(tail.begin(), tail.end() - kBodyEdge);
    }
    std::string body;
    // Up to the limit, head holds the entire body: 4096 bytes are written in full, while 4097 give
    // only the two edges.
    if (length <= kWholeBodyLimit) {
        body = hex(head);
    } else {
        head.resize(kBodyEdge);
        body = hex(head) + "..." + hex(tail);
    }
    return {"length=" + std::to_string(length), "body=" + body,
            std::string("stream=") + (global ? "global" : "other")};
}

std::vector<std::string> response_fields(ICoreWebView2WebResourceResponse* response) {
    if (!response) return {"no-response"};
    int status = 0;
    response->get_StatusCode(&status);
    LPWSTR reason = nullptr;
    response->get_ReasonPhrase(&reason);
    // The reason stays null if the getter did not set it, and is then reported as empty text.
    const std::string reason_text = to_utf8(reason ? reason : L"");
    CoTaskMemFree(reason);
    const auto* own = dynamic_cast<WebResourceResponseImpl*>(response);
    std::vector<std::string> fields = {
        "status=" + std::to_string(status), escape_field("reason=" + reason_text),
        own ? escape_field("headers=" + to_utf8(own->headers())) : "headers=-"};
    com_ptr<IStream> content;
    IStream* raw = nullptr;
    // adopt takes over the reference get_Content returned without adding one. On failure content
    // stays null and is reported as stream=none.
    if (SUCCEEDED(response->get_Content(&raw))) content = com_ptr<IStream>::adopt(raw);
    for (auto& f : body_fields(content.get()))
        fields.push_back(std::move(f));
    return fields;
}

// "resource-request <uri> [<range header>]": WebResourceRequested, then the
// response the handlers set once every deferral they took completed.
void raise_resource_request(WebviewImpl& webview, const Fields& line) {
    auto headers = make_com<RequestHeaders>();
    // Without field 3 the header is left out altogether, so Contains answers FALSE for it.
    if (const auto range = field_at(line, 3))
        headers->SetHeader(L"Range", to_utf16(*range).c_str());
    auto args =
        make_com<ResourceRequestedArgs>(make_com<ResourceRequest>(text_at(line, 2), headers));
    const auto hs =
        webview.handlers<ICoreWebView2WebResourceRequestedEventHandler>("WebResourceRequested");
    for (const auto& h : hs)
        h->Invoke(&webview, args.get());
    // The response is read inside the callback because a handler with a deferral may set it after
    // this function returns; the captured references keep the webview and the args alive until
    // then.
    args->on_settled([keep = com_ptr<WebviewImpl>(&webview), args, n = hs.size()] {
        std::vector<std::string> fields;
        for (auto& f : response_fields(args->response()))
            fields.push_back(std::move(f));
        keep->raised("WebResourceRequested", n, std::move(fields));
    });
}

const VerbRegistration registration{"resource-request", raise_resource_request};

} // namespace
} // namespace standin
