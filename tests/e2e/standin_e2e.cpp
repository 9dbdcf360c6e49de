// The WebView2 stand-in, reached the way a runtime client reaches the real runtime:
// registry value -> client library path -> LoadLibrary -> create export. Checks
// that calls are reported on the control pipe, that completions arrive later on the
// calling thread, and that injected events reach registered handlers there.
#include "message_pump.h"
#include "standin.h"
#include "window_probe.h"

#include "native/include/webview/detail/backends/webview2_abi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

using namespace peer::standin;
using peer::Duration;
using peer::pump_until;
using namespace std::chrono_literals;

// A handler object whose Invoke forwards to a function.
template <typename Iface, typename... Args> class Handler final : public Iface {
  public:
    explicit Handler(std::function<HRESULT(Args...)> fn) : fn_(std::move(fn)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // A null `out` is refused first, and `*out` is cleared before the id is looked at, so a
        // caller that gets E_NOINTERFACE is left with null and not with a stale pointer.
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(Iface)))
            return E_NOINTERFACE;
        *out = this;
        // The pointer handed out counts as a reference of its own, which the caller gives back
        // with Release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The count is copied to `left` because `refs_` is gone once `delete this` has run; nothing
    // after the delete may touch a member.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    // Interface pointers and strings among the arguments are borrowed for the length of the call.
    // A function that wants to keep one must AddRef it or copy it, as the environment and
    // controller handlers below do.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return fn_(args...); }

  private:
    // Starts at one for whoever made the handler. Each test gives that reference up with Release,
    // and the object deletes itself when the last holder lets go, so it must live on the heap.
    std::atomic<ULONG> refs_{1};
    std::function<HRESULT(Args...)> fn_;
};

// Only `Iface` is named by callers; `Args` is deduced from the std::function. A bare lambda would
// not deduce, which is why each call wraps its lambda in a std::function with the signature
// spelled out. The result carries one reference that the caller must release.
template <typename Iface, typename... Args>
Iface* make_handler(std::function<HRESULT(Args...)> fn) {
    return new Handler<Iface, Args...>(std::move(fn));
}

// Takes over a string that a COM getter allocated: copies it, then frees it with the COM
// allocator. Null gives an empty string, and CoTaskMemFree accepts null, so a getter that failed
// needs no special case.
std::wstring take(LPWSTR text) {
    std::wstring out = text ? text : L"";
    CoTaskMemFree(text);
    return out;
}

// Reads the version value back from the 32-bit registry view of the chosen hive. A missing value,
// a value of another type or one too long for the buffer all come back as an empty string.
std::wstring registered_folder(Hive where) {
    wchar_t buf[MAX_PATH] = {};
    // RegGetValueW counts in bytes, so this is the size of the whole array and not its number of
    // characters.
    DWORD size = sizeof buf;
    const LONG rc = RegGetValueW(
        where == Hive::local_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kClientStateKey,
        kVersionValue, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr, buf, &size);
    return rc == ERROR_SUCCESS ? buf : L"";
}

// One loaded stand-in with an environment, a controller on a real window and its
// webview; every step checked as it happens.
class standin_session : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(control.valid());
        SetEnvironmentVariableA("ZELKOR_STANDIN_CONTROL", control.name().c_str());
        const HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE means COM was already initialised on this thread with the same model, which is
        // as good as S_OK here.
        ASSERT_TRUE(co == S_OK || co == S_FALSE);
        // The window is never shown; it only gives the controllers a real handle as their parent.
        window = CreateWindowExW(0, L"STATIC", L"standin host", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);

        const auto installed = install_and_register("session");
        ASSERT_TRUE(installed);
        // The folder is read back from the registry and the library loaded from that, so the load
        // depends on what a client would find there. The comparison shows that the registered
        // value and the installed folder agree.
        const std::wstring folder = registered_folder(Hive::current_user);
        ASSERT_EQ(folder, installed->version_folder);
        library = LoadLibraryW((folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll").c_str());
        ASSERT_NE(library, nullptr);
        // The step through `void*` avoids compiler warnings about casting one function pointer
        // type straight to an unrelated one.
        create = reinterpret_cast<PFN_CreateWebViewEnvironmentWithOptionsInternal>(
            reinterpret_cast<void*>(
                GetProcAddress(library, "CreateWebViewEnvironmentWithOptionsInternal")));
        ASSERT_NE(create, nullptr);
        // Checked for presence only; no test calls it.
        ASSERT_NE(GetProcAddress(library, "DllCanUnloadNow"), nullptr);
    }

    // Runs after a failed SetUp or a test that stopped early too, so each pointer is tested before
    // use. The controller is closed while its parent window still exists, and the window is
    // destroyed only after the references are released.
    void TearDown() override {
        if (controller) controller->Close();
        if (webview) webview->Release();
        if (controller) controller->Release();
        if (environment) environment->Release();
        if (window) DestroyWindow(window);
        unregister_runtime(Hive::current_user);
        // These variables belong to the whole process. Clearing them keeps a choice made by one
        // test, even one that stopped halfway, from reaching the next.
        SetEnvironmentVariableA("ZELKOR_STANDIN_CONTROL", nullptr);
        SetEnvironmentVariableA("ZELKOR_STANDIN_FAIL_ENVIRONMENT", nullptr);
        SetEnvironmentVariableA("ZELKOR_STANDIN_WEBVIEW_VERSION", nullptr);
    }

    // Starts environment creation; the result must not arrive inside the call.
    HRESULT start_environment(HRESULT* result, bool* arrived) {
        // The completion is expected on the thread that made the call, so that thread's id is
        // taken here and compared inside the handler. `result` and `arrived` are captured as
        // pointers, so the caller's variables must outlive the completion.
        const DWORD ui_thread = GetCurrentThreadId();
        auto* h = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            std::function<HRESULT(HRESULT, ICoreWebView2Environment*)>(
                [=, this](HRESULT hr, ICoreWebView2Environment* env) {
                    EXPECT_EQ(GetCurrentThreadId(), ui_thread);
                    *result = hr;
                    *arrived = true;
                    if (env) {
                        // The environment is only lent during Invoke. It gets its own reference
                        // before the previous one is dropped, so the fixture holds one environment
                        // however often this is called, and a null one leaves the member as it
                        // was.
                        env->AddRef();
                        if (environment) environment->Release();
                        environment = env;
                    }
                    return S_OK;
                }));
        const HRESULT hr = create(1, 0, L"C:\\standin-data", nullptr, h);
        // The maker's reference is no longer needed after the call; the handler lives on through
        // the reference held for the pending completion.
        h->Release();
        return hr;
    }

    // A further controller of the environment on the test's window.
    void make_controller(ICoreWebView2Controller** out) {
        bool done = false;
        auto* h = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
            std::function<HRESULT(HRESULT, ICoreWebView2Controller*)>(
                [&](HRESULT hr, ICoreWebView2Controller* c) {
                    EXPECT_EQ(hr, S_OK);
                    // The extra reference passes to the caller through `*out`. The fixture's own
                    // controller is released in TearDown; a test that asks for another one must
                    // close and release it itself.
                    if (c) (*out = c)->AddRef();
                    done = true;
                    return S_OK;
                }));
        ASSERT_EQ(environment->CreateCoreWebView2Controller(window, h), S_OK);
        h->Release();
        // Nothing has pumped messages since the call, so a completion seen here can only have run
        // inside it.
        EXPECT_FALSE(done) << "controller completion ran inside the call";
        ASSERT_TRUE(pump_until([&] { return done; })) << "no controller completion";
        ASSERT_NE(*out, nullptr);
    }

    // Waits for a report while running this thread's messages, on which injected
    // events reach the handlers.
    std::optional<Fields> expect_pumping(const std::vector<std::string>& prefix) {
        std::optional<Fields> line;
        // Each round waits at most 10 ms on the pipe, so messages get their turn in between. One
        // long wait on the pipe would block the very thread the handler has to run on, and a
        // report that depends on the handler would never come. The result is empty if the deadline
        // passes.
        pump_until([&] { return (line = control.expect(prefix, 10ms)).has_value(); });
        return line;
    }

    void make_webview() {
        // E_PENDING marks a result not yet delivered, so a handler that never ran cannot be
        // mistaken for success.
        HRESULT env_hr = E_PENDING;
        bool arrived = false;
        ASSERT_EQ(start_environment(&env_hr, &arrived), S_OK);
        EXPECT_FALSE(arrived) << "environment completion ran inside the create call";
        // The connection is accepted only after the create call has been made, and before any
        // report is read from it.
        ASSERT_TRUE(control.accept()) << "stand-in never connected to the control pipe";
        ASSERT_TRUE(pump_until([&] { return arrived; })) << "no environment completion";
        ASSERT_EQ(env_hr, S_OK);
        ASSERT_NE(environment, nullptr);

        ASSERT_NO_FATAL_FAILURE(make_controller(&controller));
        // The reports are read in the order of the calls: the environment first, then the
        // controller. The environment's line is kept because reading takes it off the pipe and a
        // test compares it later.
        const auto started = control.expect({"env", "CreateWebViewEnvironmentWithOptionsInternal"});
        ASSERT_TRUE(started) << control.history_text();
        environment_line = *started;
        const auto created = control.expect({"env", "CreateCoreWebView2Controller"});
        // The four fields are "env", the method, the name given to the new webview and the parent
        // window. The size is checked before fields 2 and 3 are read.
        ASSERT_TRUE(created && created->size() == 4) << control.history_text();
        subject = *(*created)[2];
        EXPECT_EQ(*(*created)[3], peer::hwnd_text(window));
        HWND parent = nullptr;
        ASSERT_EQ(controller->get_ParentWindow(&parent), S_OK);
        EXPECT_EQ(parent, window);
        // This reference belongs to the fixture and is released in TearDown.
        ASSERT_EQ(controller->get_CoreWebView2(&webview), S_OK);
        ASSERT_NE(webview, nullptr);
    }

    ControlServer control{"session"};
    HWND window = nullptr;
    HMODULE library = nullptr;
    PFN_CreateWebViewEnvironmentWithOptionsInternal create = nullptr;
    ICoreWebView2Environment* environment = nullptr;
    ICoreWebView2Controller* controller = nullptr;
    ICoreWebView2* webview = nullptr;
    // The name that starts this webview's reports and addresses the lines injected into it. Calls
    // on its controller and settings are reported under the same name.
    std::string subject;
    Fields environment_line;
};

TEST_F(standin_session, ReportsEachCallAsOneLine) {
    ASSERT_NO_FATAL_FAILURE(make_webview());
    // Quotes, a newline, a tab and spaces are in the script so that the report has to carry them
    // and still be one line with the same fields.
    const std::wstring script = L"window.x = \"1\";\n\talert('two words')";
    std::wstring script_id;
    auto* added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        std::function<HRESULT(HRESULT, LPCWSTR)>([&](HRESULT hr, LPCWSTR id) {
            EXPECT_EQ(hr, S_OK);
            // A null id becomes "?", since the wait below ends only on a non-empty string; the
            // comparison of the reports would then show the difference.
            script_id = id ? id : L"?";
            return S_OK;
        }));
    ASSERT_EQ(webview->AddScriptToExecuteOnDocumentCreated(script.c_str(), added), S_OK);
    added->Release();
    // The id must be here before going on: the removal below needs it, and so does the expected
    // report.
    ASSERT_TRUE(pump_until([&] { return !script_id.empty(); }));

    ASSERT_EQ(webview->Navigate(L"https://example.test/a b?q=1"), S_OK);
    // The four edges are reported as passed, left, top, right and bottom, not as a width and
    // height: 1, 2, 300, 400.
    ASSERT_EQ(controller->put_Bounds(RECT{1, 2, 300, 400}), S_OK);
    ASSERT_EQ(controller->put_IsVisible(FALSE), S_OK);
    ICoreWebView2Settings* settings = nullptr;
    ASSERT_EQ(webview->get_Settings(&settings), S_OK);
    ASSERT_EQ(settings->put_AreDevToolsEnabled(FALSE), S_OK);
    ICoreWebView2Settings2* settings2 = nullptr;
    // The lookup is itself a reported call, so it has its own entry in the expected lines between
    // the two setters.
    ASSERT_EQ(settings->QueryInterface(IID_PPV_ARGS(&settings2)), S_OK);
    ASSERT_EQ(settings2->put_UserAgent(L"Agent/1 (x)"), S_OK);
    settings2->Release();
    settings->Release();
    ASSERT_EQ(webview->RemoveScriptToExecuteOnDocumentCreated(script_id.c_str()), S_OK);
    ASSERT_EQ(webview->OpenDevToolsWindow(), S_OK);

    const std::string id = peer::narrow(script_id);
    EXPECT_EQ(environment_line, (Fields{"env", "CreateWebViewEnvironmentWithOptionsInternal", "1",
                                        "0", "C:\\standin-data"}));
    // Listed in the order the calls were made above; a call added there needs its line at the same
    // place here.
    const std::vector<std::vector<std::string>> expected = {
        {subject, "AddScriptToExecuteOnDocumentCreated", id,
         "window.x = \"1\";\n\talert('two words')"},
        {subject, "Navigate", "https://example.test/a b?q=1"},
        {subject, "put_Bounds", "1", "2", "300", "400"},
        {subject, "put_IsVisible", "0"},
        {subject, "put_AreDevToolsEnabled", "0"},
        {subject, "QueryInterface", "ICoreWebView2Settings2", "1"},
        {subject, "put_UserAgent", "Agent/1 (x)"},
        {subject, "RemoveScriptToExecuteOnDocumentCreated", id},
        {subject, "OpenDevToolsWindow"},
    };
    peer::standin::ControlServer& c = control;
    for (const auto& line : expected) {
        // Only the name and method are used to find the report. A wrong argument then fails the
        // comparison below, which prints both lists, and not as a missing report.
        const auto got = c.expect({line[0], line[1]});
        ASSERT_TRUE(got) << "missing report " << line[0] << " " << line[1] << "\n"
                         << c.history_text();
        // A field may be absent; it is written as "-" so that the line can be compared as plain
        // strings.
        std::vector<std::string> fields;
        for (const auto& f : *got)
            fields.push_back(f ? *f : "-");
        EXPECT_EQ(fields, line);
    }
}

TEST_F(standin_session, InjectedEventsReachHandlersOnTheUiThread) {
    ASSERT_NO_FATAL_FAILURE(make_webview());
    const DWORD ui_thread = GetCurrentThreadId();
    std::wstring text, source, json;
    // Zero stands for "not called", as no thread has that id.
    DWORD seen_on = 0;
    EventRegistrationToken message_token{};
    auto* on_message = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
        std::function<HRESULT(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*)>(
            [&](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
                EXPECT_EQ(sender, webview);
                seen_on = GetCurrentThreadId();
                // One variable serves all three getters: `take` frees each string before the next
                // getter overwrites the pointer.
                LPWSTR v = nullptr;
                EXPECT_EQ(args->TryGetWebMessageAsString(&v), S_OK);
                text = take(v);
                EXPECT_EQ(args->get_Source(&v), S_OK);
                source = take(v);
                EXPECT_EQ(args->get_WebMessageAsJson(&v), S_OK);
                json = take(v);
                return S_OK;
            }));
    ASSERT_EQ(webview->add_WebMessageReceived(on_message, &message_token), S_OK);
    on_message->Release();

    UINT64 nav_id = 0;
    std::wstring nav_uri;
    EventRegistrationToken nav_token{};
    auto* on_nav = make_handler<ICoreWebView2NavigationStartingEventHandler>(
        std::function<HRESULT(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*)>(
            [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                LPWSTR v = nullptr;
                EXPECT_EQ(args->get_Uri(&v), S_OK);
                nav_uri = take(v);
                EXPECT_EQ(args->get_NavigationId(&nav_id), S_OK);
                // The answer given here comes back in the report as "cancel=1".
                return args->put_Cancel(TRUE);
            }));
    ASSERT_EQ(webview->add_NavigationStarting(on_nav, &nav_token), S_OK);
    on_nav->Release();

    // The text has quotes and a newline to tell the two getters apart: the string form must return
    // it unchanged, the JSON form quoted and with both escaped.
    ASSERT_TRUE(control.inject({subject, "message", "https://page.test/x", "hi \"you\"\n"}));
    // The handler runs inside this pump on this same thread, so once `seen_on` is set the whole
    // handler has finished and the strings can be read.
    ASSERT_TRUE(pump_until([&] { return seen_on != 0; })) << control.history_text();
    EXPECT_EQ(seen_on, ui_thread);
    EXPECT_EQ(text, L"hi \"you\"\n");
    EXPECT_EQ(source, L"https://page.test/x");
    EXPECT_EQ(json, L"\"hi \\\"you\\\"\\n\"");
    // The last field follows the number of handlers called: 1 here, and 0 for the message sent
    // after the handler is removed.
    ASSERT_TRUE(control.expect({subject, "raised", "WebMessageReceived", "1"}))
        << control.history_text();

    ASSERT_TRUE(control.inject({subject, "navigation-starting", "42", "https://next.test/"}));
    ASSERT_TRUE(pump_until([&] { return nav_id != 0; })) << control.history_text();
    EXPECT_EQ(nav_id, 42u);
    EXPECT_EQ(nav_uri, L"https://next.test/");
    ASSERT_TRUE(control.expect({subject, "raised", "NavigationStarting", "1", "cancel=1"}))
        << control.history_text();

    // A removed handler is no longer called.
    ASSERT_EQ(webview->remove_WebMessageReceived(message_token), S_OK);
    // Cleared so that a further call would show.
    seen_on = 0;
    ASSERT_TRUE(control.inject({subject, "message", "https://page.test/x", "again"}));
    bool raised = false;
    ASSERT_TRUE(pump_until([&] {
        // A call that does not happen cannot be waited for, so the wait is for the report that the
        // event was raised to 0 handlers. Other lines are read and passed over, and the size is
        // checked before field 3 is used.
        if (auto line = control.next(10ms))
            raised = line->size() > 3 && (*line)[1] == "raised" && (*line)[3] == "0";
        return raised;
    })) << control.history_text();
    EXPECT_EQ(seen_on, 0u);
}

TEST_F(standin_session, ScriptResultsAndMissingInterfacesAsTheTestChooses) {
    ASSERT_NO_FATAL_FAILURE(make_webview());
    ASSERT_TRUE(control.inject({subject, "script-result", "{\"answer\":42}"}));
    // Waiting for this report makes sure the result is in place before the script is run;
    // otherwise the call could overtake the injected line.
    ASSERT_TRUE(control.expect({subject, "queued", "script-result"})) << control.history_text();
    std::wstring result;
    HRESULT result_hr = E_PENDING;
    auto* done = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
        std::function<HRESULT(HRESULT, LPCWSTR)>([&](HRESULT hr, LPCWSTR json) {
            result_hr = hr;
            result = json ? json : L"";
            return S_OK;
        }));
    ASSERT_EQ(webview->ExecuteScript(L"compute()", done), S_OK);
    // No messages have been pumped yet, so the mark must still be there.
    EXPECT_EQ(result_hr, E_PENDING) << "script completion ran inside the call";
    ASSERT_TRUE(pump_until([&] { return result_hr != E_PENDING; }));
    EXPECT_EQ(result_hr, S_OK);
    EXPECT_EQ(result, L"{\"answer\":42}");
    done->Release();
    // A script may be run without a handler; the call must still succeed and be reported.
    EXPECT_EQ(webview->ExecuteScript(L"fireAndForget()", nullptr), S_OK);
    ASSERT_TRUE(control.expect({subject, "ExecuteScript", "fireAndForget()"}));

    // By default the whole chain answers; a chosen version hides what lies above it.
    SetEnvironmentVariableA("ZELKOR_STANDIN_WEBVIEW_VERSION", "4");
    // The version is set only while this second controller is made. The fixture's webview came
    // earlier and still answers for the whole chain, so both can be compared side by side.
    ICoreWebView2Controller* older_controller = nullptr;
    ASSERT_NO_FATAL_FAILURE(make_controller(&older_controller));
    SetEnvironmentVariableA("ZELKOR_STANDIN_WEBVIEW_VERSION", nullptr);
    ICoreWebView2* older = nullptr;
    ASSERT_EQ(older_controller->get_CoreWebView2(&older), S_OK);
    struct Lookup {
        const char* name;
        const IID* iid;
        // The answers expected from the fixture's webview and from the one limited to version 4.
        HRESULT current, version4;
    };
    const Lookup lookups[] = {
        {"_2", &IID_ICoreWebView2_2, S_OK, S_OK},
        {"_4", &IID_ICoreWebView2_4, S_OK, S_OK},
        {"_5", &IID_ICoreWebView2_5, S_OK, E_NOINTERFACE},
        {"_7", &IID_ICoreWebView2_7, S_OK, E_NOINTERFACE},
        {"_11", &IID_ICoreWebView2_11, S_OK, E_NOINTERFACE},
        {"_18", &IID_ICoreWebView2_18, S_OK, E_NOINTERFACE},
    };
    for (const auto& [name, iid, current, version4] : lookups) {
        // Each id is asked of both webviews. For "_4" both must answer S_OK; for "_5" the
        // fixture's one answers S_OK and the older one E_NOINTERFACE.
        for (const auto& [view, expected] : {std::pair{webview, current}, {older, version4}}) {
            IUnknown* p = nullptr;
            EXPECT_EQ(view->QueryInterface(*iid, reinterpret_cast<void**>(&p)), expected)
                << name << (view == older ? " of version 4" : "");
            // A refused lookup leaves `p` null, so there is nothing to release.
            if (p) p->Release();
        }
    }
    older->Release();
    older_controller->Close();
    older_controller->Release();

    // Newer methods the stand-in does not model say so.
    ICoreWebView2_18* latest = nullptr;
    ASSERT_EQ(webview->QueryInterface(IID_PPV_ARGS(&latest)), S_OK);
    // The call fails with E_NOTIMPL and is reported as "unsupported", so a test that comes to rely
    // on such a method can see it in the history.
    EXPECT_EQ(latest->OpenTaskManagerWindow(), E_NOTIMPL);
    BOOL muted = FALSE;
    EXPECT_EQ(latest->get_IsMuted(&muted), E_NOTIMPL);
    latest->Release();
    EXPECT_TRUE(control.expect({subject, "OpenTaskManagerWindow", "unsupported"}))
        << control.history_text();
    EXPECT_TRUE(control.expect({subject, "get_IsMuted", "unsupported"})) << control.history_text();
}

TEST_F(standin_session, ExternalSchemeLaunchesReachTheHandlerAndReportItsAnswer) {
    ASSERT_NO_FATAL_FAILURE(make_webview());
    ICoreWebView2_18* latest = nullptr;
    ASSERT_EQ(webview->QueryInterface(IID_PPV_ARGS(&latest)), S_OK);
    struct Seen {
        std::wstring uri, origin;
        // Neither TRUE nor FALSE, so a handler that never filled it in matches no case.
        BOOL user = -1;
    } seen;
    ICoreWebView2Deferral* deferral = nullptr;
    bool defer = false;
    auto* on_launch = make_handler<ICoreWebView2LaunchingExternalUriSchemeEventHandler>(
        std::function<HRESULT(ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs*)>(
            [&](ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
                LPWSTR v = nullptr;
                EXPECT_EQ(args->get_Uri(&v), S_OK);
                seen.uri = take(v);
                EXPECT_EQ(args->get_InitiatingOrigin(&v), S_OK);
                seen.origin = take(v);
                EXPECT_EQ(args->get_IsUserInitiated(&seen.user), S_OK);
                // The same handler serves both halves of the test; `defer` is switched on only
                // after the immediate answers have been checked. The deferral taken here is the
                // test's to complete and release.
                if (defer) {
                    EXPECT_EQ(args->GetDeferral(&deferral), S_OK);
                }
                return args->put_Cancel(seen.uri.starts_with(L"mailto:"));
            }));
    EventRegistrationToken token{};
    ASSERT_EQ(latest->add_LaunchingExternalUriScheme(on_launch, &token), S_OK);
    on_launch->Release();
    ASSERT_TRUE(control.expect({subject, "add_LaunchingExternalUriScheme"}));

    struct Case {
        // The fields after "external-uri". The second case gives the address alone and so checks
        // the defaults: origin "about:blank" and started by the user.
        std::vector<std::string> line;
        std::wstring uri, origin;
        BOOL user;
        const char* cancel;
    };
    const Case cases[] = {
        {{"mailto:a@b.test", "https://page.test", "0"},
         L"mailto:a@b.test",
         L"https://page.test",
         FALSE,
         "cancel=1"},
        {{"zoom:call"}, L"zoom:call", L"about:blank", TRUE, "cancel=0"},
    };
    for (const auto& c : cases) {
        // Reset for each case, so values left by the one before cannot satisfy the checks.
        seen = {};
        std::vector<std::string> line = {subject, "external-uri"};
        line.insert(line.end(), c.line.begin(), c.line.end());
        ASSERT_TRUE(control.inject(line));
        // The report carries the handler's answer, so messages must run while waiting. Once it is
        // here the handler has returned and `seen` is filled.
        ASSERT_TRUE(
            expect_pumping({subject, "raised", "LaunchingExternalUriScheme", "1", c.cancel}))
            << control.history_text();
        EXPECT_EQ(seen.uri, c.uri);
        EXPECT_EQ(seen.origin, c.origin);
        EXPECT_EQ(seen.user, c.user);
    }

    // A deferred answer is reported only once the deferral completes.
    defer = true;
    ASSERT_TRUE(control.inject({subject, "external-uri", "mailto:later@b.test"}));
    ASSERT_TRUE(pump_until([&] { return deferral != nullptr; })) << control.history_text();
    ASSERT_TRUE(control.inject({subject, "ping", "deferred"}));
    ASSERT_TRUE(expect_pumping({subject, "pong", "deferred"})) << control.history_text();
    const auto raised_so_far = [&] {
        const std::string raised = subject + " raised LaunchingExternalUriScheme ";
        return std::count_if(control.history().begin(), control.history().end(),
                             [&](const std::string& l) { return l.starts_with(raised); });
    };
    // The two are the mailto and zoom cases above; the deferred launch must not have added a
    // third.
    EXPECT_EQ(raised_so_far(), 2) << control.history_text();
    EXPECT_EQ(deferral->Complete(), S_OK);
    deferral->Release();
    // The answer is the one the handler gave before it returned; completing the deferral only lets
    // it be reported.
    ASSERT_TRUE(expect_pumping({subject, "raised", "LaunchingExternalUriScheme", "1", "cancel=1"}))
        << control.history_text();

    // The handler refers to this test's local variables, so it is taken off before they go out of
    // scope.
    ASSERT_EQ(latest->remove_LaunchingExternalUriScheme(token), S_OK);
    const auto removed = control.expect({subject, "remove_LaunchingExternalUriScheme"});
    ASSERT_TRUE(removed && removed->size() == 4) << control.history_text();
    EXPECT_EQ((*removed)[3], "1") << control.history_text();
    latest->Release();
}

TEST_F(standin_session, EnvironmentCreationFailsTheChosenNumberOfTimes) {
    // The number before the colon is how many creations fail, the one after it the HRESULT they
    // fail with. 0x80070002 is ERROR_FILE_NOT_FOUND, code 2, as an HRESULT, so two failures and
    // then a success are expected.
    SetEnvironmentVariableA("ZELKOR_STANDIN_FAIL_ENVIRONMENT", "2:0x80070002");
    const HRESULT expected[] = {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                                HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), S_OK};
    for (const HRESULT want : expected) {
        HRESULT got = E_PENDING;
        bool arrived = false;
        // The call itself returns S_OK even when the creation is to fail; the failure comes
        // through the handler.
        ASSERT_EQ(start_environment(&got, &arrived), S_OK);
        ASSERT_TRUE(pump_until([&] { return arrived; }));
        EXPECT_EQ(got, want);
    }
    EXPECT_NE(environment, nullptr);
}

} // namespace
