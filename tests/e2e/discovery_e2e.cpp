// Runtime discovery, environment options, user-data folders, per-webview
// settings and the shared environment of secondary windows, in this process
// against the WebView2 stand-in. HKLM and HKCU are overridden for this process
// so that registrations of other tests running at the same time never show.
#include "message_pump.h"
#include "process_env.h"
#include "standin_in_process.h"

#include <gtest/gtest.h>

#include "webview/api.h"
#include "common/com_ptr.h"
#include "webview/detail/backends/runtime_discovery.h"
#include "webview/detail/backends/shared_environment.h"
#include "webview/detail/backends/webview_settings.h"

namespace {

using namespace peer::standin;
using namespace std::chrono_literals;
using peer::pump_until;
using peer::set_env;
using webview::detail::shared_environment;
using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

// HKLM and HKCU of this process point into a scratch key of its own.
class PrivateRegistry {
  public:
    PrivateRegistry() {
        // The process id keeps test processes that run side by side apart.
        root_ = L"Software\\ZelkorDiscoveryTest\\" + std::to_wstring(GetCurrentProcessId());
        // Ids come back from run to run: a run that died keeps no say in this one.
        RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
        // Both keys must be created before the overrides. Once HKCU is redirected, the same path
        // would lead into the scratch key itself.
        machine_ = create(root_ + L"\\machine");
        user_ = create(root_ + L"\\user");
        // The chain stops at the first failure and leaves ready_ false. The fixture then fails its
        // tests instead of letting them work on the real registry.
        ready_ = machine_ && user_ &&
                 RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_) == ERROR_SUCCESS &&
                 RegOverridePredefKey(HKEY_CURRENT_USER, user_) == ERROR_SUCCESS;
    }
    // The overrides are lifted first, because the tree to delete lies under the real HKCU and
    // could not be reached through the redirected one. The handles are closed before their keys
    // are removed.
    ~PrivateRegistry() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (machine_) RegCloseKey(machine_);
        if (user_) RegCloseKey(user_);
        RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    }
    bool ready() const { return ready_; }

  private:
    // Returns null when the key cannot be created, which the constructor takes as not ready.
    static HKEY create(const std::wstring& path) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr);
        return key;
    }
    std::wstring root_;
    HKEY machine_ = nullptr;
    HKEY user_ = nullptr;
    bool ready_ = false;
};

// Receives the controller of a request and records how often and with what result it was called,
// so tests can also prove that a dropped request was never answered.
class ControllerWaiter final
    : public com_object<ControllerWaiter,
                        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
  public:
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT hr, ICoreWebView2Controller* controller) override {
        ++calls;
        result = hr;
        // The argument is only lent for the duration of the call, so the waiter keeps its own hold
        // on it. Tests reset that before they destroy the parent window.
        this->controller = com_ptr<ICoreWebView2Controller>::share(controller);
        return S_OK;
    }
    // Release returns the count that remains, so adding one and taking it away reads the count
    // without changing it. A result of 1 means only the test's own pointer is left.
    ULONG references() {
        AddRef();
        return Release();
    }
    int calls = 0;
    // S_FALSE is neither the expected success nor a failure, so a waiter that was not called is
    // not mistaken for one that got S_OK.
    HRESULT result = S_FALSE;
    com_ptr<ICoreWebView2Controller> controller;
};

// The window is not shown; it only provides a valid parent handle that a test can destroy at will.
HWND plain_window() {
    return CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

class Discovery : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The overrides come first, so that the registrations below land in the scratch keys.
        registry_ = new PrivateRegistry();
        standin_ = new InProcess("discovery");
        if (!registry_->ready()) return;
        const std::wstring root = peer::scratch_folder("discovery");
        // Both hives get a runtime, each in its own folder. The path of the loaded library can
        // then tell which registration was followed.
        machine_ = install(root + L"machine", L"121.0.2300.4");
        user_ = install(root + L"user", L"120.0.2210.91");
        // Both installations are tested before they are dereferenced; a failed one leaves
        // registered_ false for SetUp to report.
        registered_ = machine_ && user_ &&
                      register_runtime(user_->version_folder, Hive::current_user) &&
                      register_runtime(machine_->version_folder, Hive::local_machine);
        // Several levels deep and not created here, so the first test can see that the missing
        // parents are made as well.
        data_folder_ = root + L"data\\nested\\profile";
    }
    static void TearDownTestSuite() {
        if (engine_) webview::destroy_engine(engine_);
        delete standin_;
        delete registry_;
    }
    void SetUp() override {
        ASSERT_TRUE(registry_->ready()) << "could not override HKLM/HKCU";
        ASSERT_TRUE(registered_) << "stand-in not installed";
        // Later searches start here, so calls logged by earlier tests are not counted.
        mark_ = standin_->log.size();
    }

    // The engine, created once: the first creation connects the stand-in.
    static webview::engine* engine() {
        if (!engine_ && webview::create_engine(false, nullptr, &engine_) == 0) standin_->connect();
        return engine_;
    }
    static com_ptr<ICoreWebView2> main_webview() {
        void* controller = nullptr;
        // engine() is called first for its effect: it creates engine_, which the next condition
        // already uses.
        if (!engine() ||
            webview::native_handle(engine_, webview::handle_controller, &controller) != 0)
            return {};
        com_ptr<ICoreWebView2> webview;
        static_cast<ICoreWebView2Controller*>(controller)->get_CoreWebView2(webview.put());
        return webview;
    }
    // Pumps messages while waiting, because completions are delivered on this thread and a plain
    // sleep would hold them up. At the limit it returns what it has, so callers check the size,
    // which may also exceed count.
    std::vector<Fields> await(const std::vector<std::string>& prefix, std::size_t count = 1,
                              peer::Duration limit = peer::kPatience) {
        std::vector<Fields> found;
        pump_until(
            [&] {
                found = standin_->log.matching(prefix, mark_);
                return found.size() >= count;
            },
            limit);
        return found;
    }

    static inline PrivateRegistry* registry_ = nullptr;
    static inline InProcess* standin_ = nullptr;
    static inline std::optional<Installation> machine_, user_;
    static inline bool registered_ = false;
    static inline std::wstring data_folder_;
    static inline webview::engine* engine_ = nullptr;
    std::size_t mark_ = 0;
};

TEST_F(Discovery, MachineRegistrationOptionsAndDataFolderReachTheRuntime) {
    // Without this the later check that the folder exists would prove nothing.
    ASSERT_FALSE(peer::file_exists(data_folder_));
    // Both variables must be set before engine(), since the environment is created inside that
    // call.
    set_env("ZELKOR_WEBVIEW2_DATA", peer::narrow(data_folder_).c_str());
    set_env("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "--lang=fr --disable-gpu");
    ASSERT_NE(engine(), nullptr) << webview::last_error_message();

    // The machine-wide copy was loaded, not the per-user one.
    wchar_t loaded[MAX_PATH] = {};
    // Asks Windows which file was really loaded. Paths are compared without regard to case, as
    // Windows treats them.
    GetModuleFileNameW(GetModuleHandleW(L"EmbeddedBrowserWebView.dll"), loaded, MAX_PATH);
    EXPECT_EQ(lstrcmpiW(loaded, machine_->dll_path.c_str()), 0) << peer::narrow(loaded);

    const auto created = await({"env", "CreateWebViewEnvironmentWithOptionsInternal"});
    ASSERT_EQ(created.size(), 1u) << standin_->log.text(mark_);
    EXPECT_EQ(created[0][2], "1");
    EXPECT_EQ(created[0][3], "0");
    EXPECT_EQ(created[0][4], peer::narrow(data_folder_));
    const auto options = await({"env", "options"});
    ASSERT_EQ(options.size(), 1u);
    // nullopt is an option that was not given, which is different from an empty text.
    EXPECT_EQ(options[0], (Fields{"env", "options", "--lang=fr --disable-gpu", std::nullopt,
                                  "89.0.774.44", "0"}));
    EXPECT_TRUE(peer::file_exists(data_folder_)) << "the data folder was not created";

    // With the variable gone there is nothing to pass on, so no options object is made. It also
    // clears the variable for later tests.
    set_env("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", nullptr);
    EXPECT_EQ(webview::detail::environment_options(), nullptr);
}

TEST_F(Discovery, SettingsFollowTheEnvironment) {
    // The user agent is read once per process, on first use.
    set_env("ZELKOR_UA", "ZelkorTest/1.0 (\xc3\xbc)");
    auto webview = main_webview();
    ASSERT_TRUE(webview);
    struct Row {
        const char* debug;
        const char* accel;
        const char* devtools_seen;
        const char* accel_seen;
    };
    // Debug is on for "1" and "open", and off when unset, empty or "12345678". Accelerator keys
    // are on for "1" and "10", and off for "0", "x1" or unset. The rows mix the two so that
    // neither can follow the other.
    const Row rows[] = {
        {"1", "1", "1", "1"},         {nullptr, "0", "0", "0"}, {"open", nullptr, "1", "0"},
        {"12345678", "10", "0", "1"}, {"", "x1", "0", "0"},
    };
    for (const auto& r : rows) {
        // Moved on for each row, since exactly one call per setting is expected from each apply.
        mark_ = standin_->log.size();
        set_env("ZELKOR_DEBUG", r.debug);
        set_env("ZELKOR_BROWSERACCEL", r.accel);
        webview::detail::apply_webview_settings(webview.get());
        // Only this call is waited for. The other two are read right after it, which relies on
        // their being logged no later.
        const auto accel = await({"*", "put_AreBrowserAcceleratorKeysEnabled"});
        ASSERT_EQ(accel.size(), 1u) << standin_->log.text(mark_);
        EXPECT_EQ(accel[0][2], r.accel_seen) << (r.accel ? r.accel : "unset");
        const auto devtools = standin_->log.matching({"*", "put_AreDevToolsEnabled"}, mark_);
        ASSERT_EQ(devtools.size(), 1u);
        EXPECT_EQ(devtools[0][2], r.devtools_seen) << (r.debug ? r.debug : "unset");
        const auto agent = standin_->log.matching({"*", "put_UserAgent"}, mark_);
        ASSERT_EQ(agent.size(), 1u);
        EXPECT_EQ(agent[0][2], "ZelkorTest/1.0 (\xc3\xbc)");
    }
    // The first reading is kept for the process, so the change has no effect. The bytes c3 bc in
    // the variable are the UTF-8 form of the single character U+00FC compared below.
    set_env("ZELKOR_UA", "changed later");
    EXPECT_EQ(webview::detail::configured_user_agent(), L"ZelkorTest/1.0 (\u00fc)");
    set_env("ZELKOR_DEBUG", nullptr);
    set_env("ZELKOR_BROWSERACCEL", nullptr);
}

TEST_F(Discovery, SecondaryWindowsShareTheMainWindowsEnvironment) {
    auto webview = main_webview();
    ASSERT_TRUE(webview);
    HWND parent = plain_window();
    auto waiter = make_com<ControllerWaiter>();

    // Without a main webview to borrow from, the request is refused at once and not queued, so no
    // callback is to be expected.
    shared_environment without_main(false);
    EXPECT_FALSE(without_main.request_controller(parent, waiter.get()));
    EXPECT_EQ(without_main.pending(), 0u);

    shared_environment shared(false);
    // Makes the environment available immediately, which is why ready() holds without any pumping.
    shared.use_main_webview(webview.get());
    ASSERT_TRUE(shared.request_controller(parent, waiter.get()));
    EXPECT_TRUE(shared.ready());
    ASSERT_TRUE(pump_until([&] { return waiter->calls > 0; })) << standin_->log.text(mark_);
    EXPECT_EQ(waiter->result, S_OK);
    EXPECT_TRUE(waiter->controller);
    // The environment is fetched from the main webview exactly once, and the check below shows
    // that none was created beside it.
    EXPECT_EQ(await({"*", "get_Environment"}).size(), 1u);
    EXPECT_EQ(standin_->log.matching({"env", "CreateWebViewEnvironmentWithOptionsInternal"}, mark_)
                  .size(),
              0u)
        << "no environment of its own is created";
    // The controller is let go before the window it was created for is destroyed.
    waiter->controller.reset();
    DestroyWindow(parent);
}

TEST_F(Discovery, NoMainWindowModeRetriesAndServesRequestsWhoseWindowsRemain) {
    // The first three creations fail and the fourth succeeds, which gives the counts checked
    // below: 3 failed attempts and 4 completions.
    set_env("ZELKOR_STANDIN_FAIL_ENVIRONMENT", "3");
    shared_environment shared(true);
    HWND kept = plain_window();
    HWND closed = plain_window();
    auto for_kept = make_com<ControllerWaiter>();
    auto for_closed = make_com<ControllerWaiter>();
    // Both requests are accepted while no environment exists yet; they wait in the queue until a
    // creation succeeds.
    ASSERT_TRUE(shared.request_controller(kept, for_kept.get()));
    ASSERT_TRUE(shared.request_controller(closed, for_closed.get()));
    EXPECT_TRUE(shared.creating());
    EXPECT_EQ(shared.pending(), 2u);
    // Destroyed while its request is still queued. Serving the queue has to skip it, as there is
    // no window left to hold a controller.
    DestroyWindow(closed);

    ASSERT_TRUE(pump_until([&] { return shared.ready(); })) << standin_->log.text(mark_);
    ASSERT_TRUE(pump_until([&] { return for_kept->calls > 0; })) << standin_->log.text(mark_);
    EXPECT_EQ(shared.failed_attempts(), 3);
    EXPECT_FALSE(shared.creating());
    EXPECT_EQ(shared.pending(), 0u);
    EXPECT_EQ(for_kept->result, S_OK);
    // The dropped request gets no call at all, not even one with an error.
    EXPECT_EQ(for_closed->calls, 0);
    EXPECT_EQ(for_closed->references(), 1u) << "the queue keeps no reference after serving";
    const auto completions = await({"env", "completed"}, 4);
    ASSERT_EQ(completions.size(), 4u) << standin_->log.text(mark_);
    // Completions are logged in order: three times E_FAIL, 0x80004005, and then success.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(completions[i][2], "0x80004005");
    EXPECT_EQ(completions[3][2], "0x00000000");
    // One controller for two requests: the one for the closed window never reached the
    // environment.
    EXPECT_EQ(await({"env", "CreateCoreWebView2Controller"}).size(), 1u);

    // Ready now: later requests go straight to the environment.
    auto later = make_com<ControllerWaiter>();
    ASSERT_TRUE(shared.request_controller(kept, later.get()));
    EXPECT_EQ(shared.pending(), 0u);
    ASSERT_TRUE(pump_until([&] { return later->calls > 0; }));
    for_kept->controller.reset();
    later->controller.reset();
    DestroyWindow(kept);
    set_env("ZELKOR_STANDIN_FAIL_ENVIRONMENT", nullptr);
}

TEST_F(Discovery, NoMainWindowModeGivesUpAfterSixtyAttemptsThenStartsAfresh) {
    // The text gives the number of failures and the result they carry, which the count of
    // completions below confirms.
    set_env("ZELKOR_STANDIN_FAIL_ENVIRONMENT", "60:0x80070005");
    shared_environment shared(true);
    HWND parent = plain_window();
    auto waiter = make_com<ControllerWaiter>();
    ASSERT_TRUE(shared.request_controller(parent, waiter.get()));
    // Sixty retries take longer than one ordinary wait, so the limit is set explicitly.
    ASSERT_TRUE(pump_until([&] { return !shared.creating(); }, 60s)) << standin_->log.text(mark_);
    EXPECT_EQ(shared.failed_attempts(), 60);
    EXPECT_FALSE(shared.ready());
    EXPECT_EQ(shared.pending(), 0u);
    // Giving up empties the queue without calling the waiters, so a caller learns nothing from its
    // callback in this case.
    EXPECT_EQ(waiter->calls, 0);
    EXPECT_EQ(waiter->references(), 1u);
    EXPECT_EQ(await({"env", "completed", "0x80070005"}, 60).size(), 60u);

    // The next request starts a new series, which succeeds.
    mark_ = standin_->log.size();
    set_env("ZELKOR_STANDIN_FAIL_ENVIRONMENT", "0");
    ASSERT_TRUE(shared.request_controller(parent, waiter.get()));
    // Checked before any pumping: the request itself resets the counter from 60 to 0.
    EXPECT_EQ(shared.failed_attempts(), 0);
    ASSERT_TRUE(pump_until([&] { return waiter->calls > 0; })) << standin_->log.text(mark_);
    EXPECT_EQ(waiter->result, S_OK);
    waiter->controller.reset();
    DestroyWindow(parent);
    set_env("ZELKOR_STANDIN_FAIL_ENVIRONMENT", nullptr);
}

TEST_F(Discovery, ClientLibraryWithoutTheCreationExportFailsAtOnce) {
    // This very program as the client library: it loads, and lacks the export.
    const std::wstring root = peer::scratch_folder("discovery-noexport");
    auto fake = install(root, L"122.0.2365.9");
    ASSERT_TRUE(fake);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // FALSE lets the copy overwrite the library that install() put there.
    ASSERT_TRUE(CopyFileW(self, fake->dll_path.c_str(), FALSE));
    // Takes the place of the machine registration made for the suite, which therefore has to be
    // put back at the end.
    ASSERT_TRUE(register_runtime(fake->version_folder, Hive::local_machine));

    // The missing export is reported as the return value of the call, so no completion has to be
    // waited for.
    EXPECT_EQ(webview::detail::start_environment(nullptr, nullptr, nullptr, nullptr, nullptr),
              webview::detail::missing_creation_export);
    shared_environment shared(true);
    HWND parent = plain_window();
    auto waiter = make_com<ControllerWaiter>();
    // The request counts as accepted even though the creation fails within it; the state checked
    // below tells the outcome.
    ASSERT_TRUE(shared.request_controller(parent, waiter.get()));
    EXPECT_FALSE(shared.creating()) << "no retries for a library that cannot create";
    EXPECT_EQ(shared.failed_attempts(), 1);
    // The queue has dropped the request already, although no messages were pumped.
    EXPECT_EQ(waiter->references(), 1u);
    DestroyWindow(parent);

    // Points the machine hive back at the suite's runtime, so tests that run after this one find a
    // library that can create environments.
    ASSERT_TRUE(register_runtime(machine_->version_folder, Hive::local_machine));
}

} // namespace
