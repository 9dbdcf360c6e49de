// The engine's COM callback object on its own, fed with event arguments made
// here: page message intake and the attempt loop's stops.
#include <windows.h>

#include <gtest/gtest.h>

#include "webview/detail/backends/webview2_com_handler.h"
#include "webview/detail/page_messages.h"

namespace webview::detail {
namespace {

// Uses CoTaskMemAlloc because COM passes ownership of an out string to the caller, who frees it
// with CoTaskMemFree; memory from new could not be freed that way. The + 1 covers the terminating
// null in both the allocation and the copy, so a three-character text takes four wchar_t.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
    *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    CopyMemory(*out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return S_OK;
}

// Each optional decides one getter: when it is empty, the getter returns a failure code and leaves
// the out pointer untouched, so a row can pose an event with no string or no source.
class MessageArgs final : public com_object<MessageArgs, ICoreWebView2WebMessageReceivedEventArgs> {
  public:
    MessageArgs(std::optional<std::wstring> text, std::optional<std::wstring> source)
        : text_(std::move(text)), source_(std::move(source)) {}

    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
        if (!source_) return E_FAIL;
        return copy_out(*source_, value);
    }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
        return copy_out(L"\"\"", value);
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
        // WebView2 answers E_INVALIDARG when the page posted something other than a string.
        if (!text_) return E_INVALIDARG;
        return copy_out(*text_, value);
    }

  private:
    std::optional<std::wstring> text_, source_;
};

TEST(EngineHandlers, PageMessagesAreQueuedThenHandedOn) {
    struct Row {
        std::optional<std::wstring> text, source;
        bool delivered;
        std::string want_text;
        std::wstring want_source;
    };
    const wchar_t lone[] = {L'{', static_cast<wchar_t>(0xD800), L'}', 0};
    // A missing source still delivers, with an empty source, while missing text delivers nothing.
    // The unpaired 0xD800 must come out as U+FFFD, the bytes ef bf bd, without the message being
    // dropped.
    const Row rows[] = {
        {L"{\"id\":\"a\"}", L"https://x/", true, "{\"id\":\"a\"}", L"https://x/"},
        {L"caf\u00e9", std::nullopt, true, "caf\xc3\xa9", L""},
        {std::wstring(lone), L"https://y/", true, "{\xef\xbf\xbd}", L"https://y/"},
        {std::nullopt, L"https://z/", false, "", L""},
    };
    for (const auto& r : rows) {
        std::vector<std::string> seen;
        auto handler = make_com<webview2_com_handler>(
            nullptr, [&](const std::string& text) { seen.push_back(text); }, nullptr, nullptr);
        // The queue behind page_messages() is shared by all rows, so it is emptied first to make
        // the size check below count this row alone.
        page_messages().clear();
        auto args = make_com<MessageArgs>(r.text, r.source);
        EXPECT_EQ(handler->Invoke(static_cast<ICoreWebView2*>(nullptr), args.get()), S_OK);
        ASSERT_EQ(seen.size(), r.delivered ? 1u : 0u);
        ASSERT_EQ(page_messages().size(), r.delivered ? 1u : 0u);
        if (r.delivered) {
            EXPECT_EQ(seen[0], r.want_text);
            EXPECT_EQ(page_messages().entries()[0].text, r.want_text);
            EXPECT_EQ(page_messages().entries()[0].source, r.want_source);
        }
        // A detached handler ignores everything.
        handler->detach();
        EXPECT_EQ(handler->Invoke(static_cast<ICoreWebView2*>(nullptr), args.get()), S_OK);
        EXPECT_EQ(seen.size(), r.delivered ? 1u : 0u);
    }
    page_messages().clear();
}

TEST(EngineHandlers, AttemptLoopStopsOnStartOrCreationUnderWay) {
    struct Row {
        HRESULT result;
        bool completes;
    };
    // All three results end the loop after one attempt, the last one too, although its top bit
    // marks it as a failure. Its cast is needed because the literal does not fit a signed HRESULT
    // and braces refuse to narrow.
    const Row rows[] = {
        {S_OK, false},
        {S_FALSE, false},
        {static_cast<HRESULT>(0x8007139F), false},
    };
    for (const auto& r : rows) {
        int attempts = 0, completions = 0;
        auto handler = make_com<webview2_com_handler>(
            nullptr, nullptr,
            [&](ICoreWebView2Controller* c, ICoreWebView2* w) {
                ++completions;
                EXPECT_EQ(c, nullptr);
                EXPECT_EQ(w, nullptr);
            },
            [&](webview2_com_handler*) {
                ++attempts;
                return r.result;
            });
        handler->try_create_environment();
        EXPECT_EQ(attempts, 1) << std::hex << r.result;
        EXPECT_EQ(handler->attempts_made(), 1);
        EXPECT_EQ(completions, 0);
        // A failed environment runs the loop again; the count goes on.
        handler->Invoke(E_FAIL, static_cast<ICoreWebView2Environment*>(nullptr));
        EXPECT_EQ(attempts, 2);
        // A controller failing because its window is gone ends nothing.
        handler->Invoke(E_ABORT, static_cast<ICoreWebView2Controller*>(nullptr));
        // The typed null pointers choose between the Invoke overloads that take an HRESULT first;
        // a bare nullptr would fit both.
        EXPECT_EQ(attempts, 2);
        EXPECT_EQ(completions, 0);
    }
}

TEST(EngineHandlers, AnswersItsThreeInterfacesOnly) {
    auto handler = make_com<webview2_com_handler>(nullptr, nullptr, nullptr, nullptr);
    const IID* answered[] = {
        &IID_IUnknown,
        &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        &IID_ICoreWebView2WebMessageReceivedEventHandler,
    };
    for (const IID* iid : answered) {
        IUnknown* out = nullptr;
        EXPECT_EQ(handler->QueryInterface(*iid, reinterpret_cast<void**>(&out)), S_OK);
        ASSERT_NE(out, nullptr);
        // Balances the reference that a successful QueryInterface adds. Calling through IUnknown
        // works for each interface, since all begin with its three methods.
        out->Release();
    }
    // Permission requests are the permissions area's, on the main webview alone.
    for (const IID* iid : {&IID_ICoreWebView2NavigationStartingEventHandler,
                           &IID_ICoreWebView2PermissionRequestedEventHandler}) {
        // Starts from a non-null value that is never dereferenced, to prove that a refusal also
        // writes null.
        IUnknown* out = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(handler->QueryInterface(*iid, reinterpret_cast<void**>(&out)), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(handler->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Every interface pointer reaches the same object.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    // COM identity requires one IUnknown address per object, even though the message interface
    // asked in the second call may sit at its own offset within it.
    handler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    static_cast<ICoreWebView2WebMessageReceivedEventHandler*>(handler.get())
        ->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
}

} // namespace
} // namespace webview::detail
