// The engine host in this process against the WebView2 stand-in runtime: the
// stand-in is installed into the prefix, registered where discovery looks, and
// reports every call on the control pipe this test serves.
#include "message_pump.h"
#include "process_env.h"
#include "standin_in_process.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "webview/api.h"
#include "webview/detail/engine_scripts.h"
#include "webview/detail/page_messages.h"
#include "common/utf8.h"

namespace {

using namespace peer::standin;
using namespace std::chrono_literals;
using peer::client_size;
using peer::pump_until;
using peer::set_env;
using webview::engine;

// Lets every closure queued so far on the engine run.
bool drain(engine* e) {
    // The marker closure is queued behind whatever was dispatched before it, so seeing its flag
    // set means the earlier ones have run too. A refused dispatch returns false at once, without
    // pumping.
    bool ran = false;
    if (webview::dispatch(
            e, [](engine*, void* flag) { *static_cast<bool*>(flag) = true; }, &ran) != 0)
        return false;
    return pump_until([&] { return ran; });
}

class Engine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        standin_ = new InProcess("engine");
        // The outcome is kept in a static flag and asserted in SetUp, so a failed installation
        // fails each test with a message.
        installed_ = install_and_register("engine", Hive::local_machine).has_value();
        // EnvironmentNeverArrivingIsInvalidStateAfter60Attempts expects this exact path among the
        // arguments of the environment call; change both together.
        set_env("ZELKOR_WEBVIEW2_DATA", "C:\\users\\Public\\zelkor-engine-e2e");
    }
    static void TearDownTestSuite() {
        delete standin_;
        unregister_runtime(Hive::local_machine);
    }

    void SetUp() override {
        ASSERT_TRUE(installed_) << "stand-in not installed";
        ASSERT_TRUE(standin_->control.valid());
        // The log is shared by all tests of the suite. The mark is taken once the log has settled,
        // so late lines from the previous test's teardown fall before it.
        mark_ = standin_->settled_mark();
    }
    void TearDown() override {
        // A test that destroys its engine itself must set engine_ to null afterwards, or the
        // engine would be destroyed a second time here.
        if (engine_) webview::destroy_engine(engine_);
        engine_ = nullptr;
    }

    // Creates the engine; the first creation in the process connects the stand-in.
    int create(bool debug = false) {
        const int status = webview::create_engine(debug, nullptr, &engine_);
        standin_->connect();
        return status;
    }
    HWND window() {
        void* h = nullptr;
        webview::native_handle(engine_, webview::handle_window, &h);
        return static_cast<HWND>(h);
    }
    HWND widget() {
        void* h = nullptr;
        webview::native_handle(engine_, webview::handle_widget, &h);
        return static_cast<HWND>(h);
    }
    std::string subject() {
        // Field 2 of the newest controller line names the webview, and later lookups use that name
        // as their first field: {"env", "CreateCoreWebView2Controller", "w1"} gives "w1". With no
        // such line, or no value in that field, the result is "?".
        const auto created = await_lines({"env", "CreateCoreWebView2Controller"});
        return created.empty() || created.back().size() < 3 || !created.back()[2]
                   ? std::string("?")
                   : *created.back()[2];
    }
    // Waits until `count` lines matching `prefix` arrived since the test began.
    std::vector<Fields> await_lines(const std::vector<std::string>& prefix, std::size_t count = 1) {
        // The count runs from the start of the test, not from the previous call. A test that has
        // already seen 3 matching lines and expects 5 more has to ask for 8.
        return standin_->log.wait_count(prefix, count, mark_);
    }

    static inline InProcess* standin_ = nullptr;
    static inline bool installed_ = false;
    std::size_t mark_ = 0;
    engine* engine_ = nullptr;
};

int scaled(int logical, HWND hwnd) {
    // 96 DPI is the unscaled base, so 640 gives 640 at 96 DPI and 960 at 144. The product is
    // widened before the division, which drops any fraction.
    return static_cast<int>(static_cast<long long>(logical) * GetDpiForWindow(hwnd) / 96);
}

TEST_F(Engine, CreatesTheControlWithSettingsScriptsBoundsAndDefaultSize) {
    // Debug is on here because the devtools setting is expected to be "1" below.
    ASSERT_EQ(create(true), 0) << webview::last_error_message();
    ASSERT_TRUE(standin_->connected()) << "stand-in never connected to the control pipe";
    const std::string w = subject();
    ASSERT_NE(w, "?") << standin_->log.text(mark_);

    const auto devtools = await_lines({w, "put_AreDevToolsEnabled"});
    ASSERT_EQ(devtools.size(), 1u) << standin_->log.text(mark_);
    EXPECT_EQ(devtools[0][2], "1");
    const auto status_bar = await_lines({w, "put_IsStatusBarEnabled"});
    ASSERT_EQ(status_bar.size(), 1u);
    EXPECT_EQ(status_bar[0][2], "0");

    // In these lines field 2 is the id handed out for the script and field 3 is its text. The
    // lines come in registration order, which the test fixes as post function first, engine object
    // second.
    const auto scripts = await_lines({w, "AddScriptToExecuteOnDocumentCreated"}, 2);
    ASSERT_EQ(scripts.size(), 2u) << standin_->log.text(mark_);
    EXPECT_EQ(scripts[0][3], std::string(webview::detail::post_function_script()));
    EXPECT_EQ(scripts[1][3], std::string(webview::detail::engine_object_script()));
    // Both ids must hold a value before the comparisons below dereference them.
    ASSERT_TRUE(scripts[0][2] && scripts[1][2]);
    EXPECT_NE(*scripts[0][2], *scripts[1][2]);
    // The engine keeps its own record of each script. The ids in it must equal those the runtime
    // gave, since an id is what a later removal has to name.
    const auto* records = &static_cast<webview::detail::engine_base*>(engine_)->document_scripts();
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ(zelkor::to_utf8(records->front().id), *scripts[0][2]);
    EXPECT_EQ(zelkor::to_utf8(records->back().id), *scripts[1][2]);

    EXPECT_EQ(await_lines({w, "put_IsVisible"}).size(), 1u);
    EXPECT_EQ(await_lines({w, "put_IsVisible"})[0][2], "1");
    // at() throws when no line arrived, which fails the test instead of reading past the end of an
    // empty vector.
    EXPECT_EQ(await_lines({w, "MoveFocus"}).at(0)[2], "0");
    EXPECT_FALSE(IsWindowVisible(window())) << "hidden until sized";

    // Nobody sizes the window: the queued default applies and shows it.
    ASSERT_TRUE(drain(engine_));
    EXPECT_TRUE(IsWindowVisible(window()));
    const SIZE client = client_size(window());
    EXPECT_EQ(client.cx, scaled(640, window()));
    EXPECT_EQ(client.cy, scaled(480, window()));

    // The control's bounds follow the widget, which fills the window.
    const SIZE inner = client_size(widget());
    EXPECT_EQ(inner.cx, client.cx);
    EXPECT_EQ(inner.cy, client.cy);
    // With the origin at 0,0 the right and bottom edges equal the width and height. All four
    // numbers are part of the match, so bounds reported earlier for another size do not satisfy
    // it.
    const auto bounds = await_lines(
        {w, "put_Bounds", "0", "0", std::to_string(inner.cx), std::to_string(inner.cy)});
    EXPECT_FALSE(bounds.empty()) << standin_->log.text(mark_);
}

TEST_F(Engine, ExplicitSizeBeforeTheDefaultWins) {
    ASSERT_EQ(create(), 0) << webview::last_error_message();
    ASSERT_EQ(webview::set_size(engine_, 800, 500, webview::detail::hint_none), 0);
    // Marked before the drain, while the default size is still waiting in the queue. The drain
    // then has to leave 800 by 500 in place and not apply 640 by 480.
    engine_->mark_size_set();
    ASSERT_TRUE(drain(engine_));
    const SIZE client = client_size(window());
    EXPECT_EQ(client.cx, scaled(800, window()));
    EXPECT_EQ(client.cy, scaled(500, window()));
    EXPECT_TRUE(IsWindowVisible(window()));
}

TEST_F(Engine, SizeHints) {
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(webview::set_size(engine_, 500, 400, webview::detail::hint_none), 0);
    engine_->mark_size_set();
    // The queued default must be out of the way before the rectangle is taken, so that only the
    // two limit calls lie between the measurements.
    ASSERT_TRUE(drain(engine_));
    RECT before{};
    GetWindowRect(window(), &before);

    ASSERT_EQ(webview::set_size(engine_, 300, 200, webview::detail::hint_min), 0);
    ASSERT_EQ(webview::set_size(engine_, 900, 700, webview::detail::hint_max), 0);
    RECT after{};
    GetWindowRect(window(), &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "limits do not move or resize the window";
    // The message is sent by hand with a zeroed structure, so the values read back were filled in
    // by the window's handling of it. The limits are expected exactly as passed, without the DPI
    // scaling that client sizes get.
    MINMAXINFO info{};
    SendMessageW(window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 300);
    EXPECT_EQ(info.ptMinTrackSize.y, 200);
    EXPECT_EQ(info.ptMaxTrackSize.x, 900);
    EXPECT_EQ(info.ptMaxTrackSize.y, 700);
    // The maximum also caps the maximized size, not just the size reached by dragging.
    EXPECT_EQ(info.ptMaxSize.x, 900);
    EXPECT_EQ(info.ptMaxSize.y, 700);

    // A lambda rather than a value, because the style has to be read afresh after each hint.
    const auto style = [&] { return GetWindowLongPtrW(window(), GWL_STYLE); };
    const LONG_PTR sizing = WS_THICKFRAME | WS_MAXIMIZEBOX;
    EXPECT_EQ(style() & sizing, sizing);
    // A fixed size does two things: it takes away the sizing frame and maximize box, and it
    // resizes the client area at once, which the min and max hints do not.
    ASSERT_EQ(webview::set_size(engine_, 420, 320, webview::detail::hint_fixed), 0);
    EXPECT_EQ(style() & sizing, 0);
    EXPECT_EQ(client_size(window()).cx, scaled(420, window()));
    EXPECT_EQ(client_size(window()).cy, scaled(320, window()));
    ASSERT_EQ(webview::set_size(engine_, 300, 200, webview::detail::hint_min), 0);
    EXPECT_EQ(style() & sizing, sizing) << "any other hint restores the sizing frame";
}

TEST_F(Engine, DispatchFromOtherThreadsRunsOnTheUiThreadInOrder) {
    ASSERT_EQ(create(), 0);
    struct Record {
        DWORD thread;
        int producer;
        int seq;
    };
    // The vector needs no lock because only the closures append to it, and they are expected on
    // the UI thread. The counter is atomic because the producer threads raise it.
    struct Shared {
        std::vector<Record> runs;
        std::atomic<int> posted{0};
    } state;
    struct Item {
        Shared* state;
        int producer, seq;
    };
    constexpr int producers = 3, per_producer = 50;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        // The producer number is captured by value since the loop goes on changing p. The rest is
        // captured by reference, which holds because the threads are joined before these locals
        // end.
        threads.emplace_back([&, p] {
            for (int i = 0; i < per_producer; ++i) {
                auto* it = new Item{&state, p, i};
                const int rc = webview::dispatch(
                    engine_,
                    [](engine*, void* arg) {
                        // The closure captures nothing and gets its data through the void pointer,
                        // so it takes ownership of the Item and frees it once the run is recorded.
                        std::unique_ptr<Item> owned(static_cast<Item*>(arg));
                        owned->state->runs.push_back(
                            {GetCurrentThreadId(), owned->producer, owned->seq});
                    },
                    it);
                if (rc == 0) ++state.posted;
            }
        });
    }
    // The UI thread pumps no messages while it joins, so dispatch must return without waiting for
    // its closure to run; otherwise this would hang.
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(state.posted.load(), producers * per_producer);
    ASSERT_TRUE(pump_until([&] { return state.runs.size() == producers * per_producer; }))
        << state.runs.size() << " closures ran";
    // Holds the next sequence number expected from each producer. Producers may interleave freely:
    // (0,0), (1,0), (0,1) passes, but a run starting with (0,1) fails because next[0] is still 0.
    std::vector<int> next(producers, 0);
    for (const auto& r : state.runs) {
        EXPECT_EQ(r.thread, GetCurrentThreadId());
        EXPECT_EQ(r.seq, next[r.producer]++) << "producer " << r.producer;
    }
}

TEST_F(Engine, EnvironmentNeverArrivingIsInvalidStateAfter60Attempts) {
    // The number before the colon is how many environment requests fail, and the value after it is
    // the HRESULT they fail with, here E_FAIL. It matches the 60 attempts expected below.
    set_env("ZELKOR_STANDIN_FAIL_ENVIRONMENT", "60:0x80004005");
    const int status = create();
    // Cleared before anything is checked, so a failing check cannot leave the setting behind for
    // later tests in this process.
    set_env("ZELKOR_STANDIN_FAIL_ENVIRONMENT", nullptr);
    EXPECT_EQ(status, webview::status_invalid_state);
    EXPECT_EQ(webview::last_error_message(), "");
    EXPECT_EQ(engine_, nullptr);
    const auto attempts = await_lines({"env", "CreateWebViewEnvironmentWithOptionsInternal"}, 60);
    EXPECT_EQ(await_lines({"env", "completed", "0x80004005"}, 60).size(), 60u);
    EXPECT_EQ(attempts.size(), 60u);
    EXPECT_EQ(attempts.at(0)[2], "1") << "first argument";
    EXPECT_EQ(attempts.at(0)[3], "0") << "installed runtime";
    EXPECT_EQ(attempts.at(0)[4], "C:\\users\\Public\\zelkor-engine-e2e");
    EXPECT_EQ(webview::detail::engine_base::open_window_count(), 0);
}

TEST_F(Engine, QuitWhileTheControlIsOnItsWayCancels) {
    // A controller failing with E_ABORT leaves creation waiting for ever.
    set_env("ZELKOR_STANDIN_FAIL_CONTROLLER", "1:0x80004004");
    // Read here because inside the lambda the call would return the id of the quitter thread.
    const DWORD ui = GetCurrentThreadId();
    std::atomic<bool> saw_failure{false};
    // create() blocks this thread, so another one has to post the quit. It first waits for the
    // controller failure to be logged, which places the quit after that point. If the line never
    // comes, the quit is still posted, creation is not left waiting, and saw_failure reports the
    // miss.
    std::thread quitter([&] {
        saw_failure = !await_lines({"env", "controller-completed", "*", "0x80004004"}).empty();
        PostThreadMessageW(ui, WM_QUIT, 0, 0);
    });
    const int status = create();
    quitter.join();
    set_env("ZELKOR_STANDIN_FAIL_CONTROLLER", nullptr);
    EXPECT_TRUE(saw_failure) << standin_->log.text(mark_);
    EXPECT_EQ(status, webview::status_canceled);
    EXPECT_EQ(engine_, nullptr);
    EXPECT_EQ(webview::detail::engine_base::open_window_count(), 0);
}

TEST_F(Engine, ClosingTheLastWindowEndsRunAndDestroyingDoesNot) {
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(webview::detail::engine_base::open_window_count(), 1);
    ASSERT_EQ(webview::set_size(engine_, 300, 200, 0), 0);
    // Posted before run() starts, so the close is already in the queue when the loop begins.
    PostMessageW(window(), WM_CLOSE, 0, 0);
    std::atomic<bool> finished{false}, rescued{false};
    const DWORD ui = GetCurrentThreadId();
    // Without this a run() that never returns would hang the whole test program. After kPatience
    // the watchdog ends the loop itself and sets rescued, which turns the hang into a failed
    // check.
    std::thread watchdog([&] {
        if (!peer::wait_until([&] { return finished.load(); }, peer::kPatience)) {
            rescued = true;
            PostThreadMessageW(ui, WM_QUIT, 0, 0);
        }
    });
    ASSERT_EQ(webview::run(engine_), 0);
    finished = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "run did not end when the last window closed";
    EXPECT_EQ(webview::detail::engine_base::open_window_count(), 0);
    void* handle = nullptr;
    EXPECT_EQ(webview::native_handle(engine_, webview::handle_window, &handle),
              webview::status_invalid_state);
    // Closing the window does not free the engine: the object still answers calls, with invalid
    // state for its window, and has to be destroyed separately.
    EXPECT_EQ(webview::destroy_engine(engine_), 0);
    engine_ = nullptr;

    // Second half: this engine is destroyed with its window still open. The window count must drop
    // to 0 as before, but without a quit message.
    ASSERT_EQ(create(), 0);
    EXPECT_EQ(webview::destroy_engine(engine_), 0);
    engine_ = nullptr;
    EXPECT_EQ(webview::detail::engine_base::open_window_count(), 0);
    MSG msg;
    // PM_REMOVE also takes out a stray quit, which would otherwise end the message loop of a later
    // test.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "destroying the host must not quit";
}

struct BoundCall {
    std::string id, params;
    void* arg;
    DWORD thread;
};

TEST_F(Engine, BindingsPageMessagesAndReplies) {
    ASSERT_EQ(create(), 0);
    const std::string w = subject();
    // Waiting for the two built-in scripts first makes the bind script the third one, at index 2.
    ASSERT_EQ(await_lines({w, "AddScriptToExecuteOnDocumentCreated"}, 2).size(), 2u);
    std::vector<BoundCall> calls;
    int token = 0;
    ASSERT_EQ(webview::bind(
                  engine_, "__invoke",
                  [&](const std::string& id, const std::string& params, void* arg) {
                      calls.push_back({id, params, arg, GetCurrentThreadId()});
                  },
                  &token),
              0);
    // Binding a taken name returns 1 and registers nothing more, as the counts of 3 scripts and 1
    // executed script below confirm.
    EXPECT_EQ(webview::bind(
                  engine_, "__invoke", [](auto&, auto&, void*) {}, nullptr),
              1);

    auto scripts = await_lines({w, "AddScriptToExecuteOnDocumentCreated"}, 3);
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[2][3], webview::detail::bind_script({"__invoke"}));
    // A document-created script takes effect only in documents loaded later, so bind also runs a
    // call in the current one, guarded in case window.__webview__ is absent there.
    const auto bind_now = await_lines({w, "ExecuteScript"});
    ASSERT_EQ(bind_now.size(), 1u);
    EXPECT_EQ(bind_now[0][2],
              "if (window.__webview__) {\nwindow.__webview__.onBind(\"__invoke\")\n}");

    // A page call, an unbound method and text that is not JSON.
    webview::detail::page_messages().clear();
    const std::string call_text =
        R"({"id":"0123456789abcdef0123456789abcdef","method":"__invoke","params":["{\"m\":1}"]})";
    ASSERT_TRUE(standin_->control.inject({w, "message", "https://app.example/page", call_text}));
    ASSERT_TRUE(standin_->control.inject(
        {w, "message", "https://app.example/page", R"({"id":"1","method":"other","params":[]})"}));
    ASSERT_TRUE(standin_->control.inject({w, "message", "https://app.example/page", "not json"}));
    ASSERT_TRUE(pump_until([&] {
        return standin_->log.matching({w, "raised", "WebMessageReceived", "1"}, mark_).size() >= 3;
    })) << standin_->log.text(mark_);
    // The log shows that the messages were raised; the drain then lets closures they may have
    // queued finish before calls is read.
    ASSERT_TRUE(drain(engine_));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(calls[0].params, R"(["{\"m\":1}"])");
    EXPECT_EQ(calls[0].arg, &token);
    EXPECT_EQ(calls[0].thread, GetCurrentThreadId());
    // All three messages are recorded, although only the one naming a bound method reached the
    // handler.
    EXPECT_EQ(webview::detail::page_messages().size(), 3u);
    EXPECT_EQ(webview::detail::page_messages().take_source_of("0123456789abcdef0123456789abcdef"),
              L"https://app.example/page");

    // Replies: an empty result is undefined, any other travels quoted.
    const std::size_t before = standin_->log.matching({w, "ExecuteScript"}, mark_).size();
    ASSERT_EQ(webview::resolve(engine_, calls[0].id, 0, ""), 0);
    ASSERT_EQ(webview::resolve(engine_, calls[0].id, 1, R"({"e":"x"})"), 0);
    ASSERT_TRUE(drain(engine_));
    // The count is cumulative, so the lines from before the replies are added, and the replies
    // start at index before.
    const auto replies = await_lines({w, "ExecuteScript"}, before + 2);
    ASSERT_EQ(replies.size(), before + 2);
    EXPECT_EQ(replies[before][2],
              "window.__webview__.onReply(\"0123456789abcdef0123456789abcdef\", 0, undefined)");
    EXPECT_EQ(replies[before + 1][2],
              "window.__webview__.onReply(\"0123456789abcdef0123456789abcdef\", 1, "
              "\"{\\\"e\\\":\\\"x\\\"}\")");

    // A second name replaces the bind script in place: every script is removed
    // and registered again in the same order.
    ASSERT_EQ(webview::init(engine_, "window.after = 1;"), 0);
    ASSERT_EQ(webview::bind(
                  engine_, "alpha", [](auto&, auto&, void*) {}, nullptr),
              0);
    // 8 is the sum of the two built-in scripts, the first bind script, the init script and the
    // four registered again after removal.
    scripts = await_lines({w, "AddScriptToExecuteOnDocumentCreated"}, 8);
    ASSERT_EQ(scripts.size(), 8u) << standin_->log.text(mark_);
    EXPECT_EQ(await_lines({w, "RemoveScriptToExecuteOnDocumentCreated"}, 4).size(), 4u);
    // The renewed bind script keeps third place, ahead of the init script, even though "alpha" was
    // bound after init was called.
    const std::vector<std::string> order = {std::string(webview::detail::post_function_script()),
                                            std::string(webview::detail::engine_object_script()),
                                            webview::detail::bind_script({"__invoke", "alpha"}),
                                            "window.after = 1;"};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(scripts[4 + i][3], order[i]) << i;
    // The engine's records must carry the ids from the second registration, found at index 4 and
    // up in the log; the first four ids were removed.
    const auto& records = engine_->document_scripts();
    ASSERT_EQ(records.size(), 4u);
    auto record = records.begin();
    for (std::size_t i = 0; i < order.size(); ++i, ++record) {
        EXPECT_EQ(record->text, order[i]);
        EXPECT_EQ(zelkor::to_utf8(record->id), scripts[4 + i][2]);
    }
    // The engine's pointer to the bind script must lead to the current third record, or the next
    // bind would update the wrong entry.
    EXPECT_EQ(engine_->bound_names_script(), &*std::next(records.begin(), 2));
}

TEST_F(Engine, RecentPageMessagesKeepTheLast64) {
    ASSERT_EQ(create(), 0);
    const std::string w = subject();
    // The queue is reached without an engine and outlives each test's own, so messages from
    // earlier tests would upset the size and order checks.
    webview::detail::page_messages().clear();
    // One message more than the queue holds: m1 drops out, m2 becomes the oldest and m65 the
    // newest.
    for (int i = 1; i <= 65; ++i) {
        ASSERT_TRUE(
            standin_->control.inject({w, "message", "https://p.example/" + std::to_string(i),
                                      "{\"id\":\"m" + std::to_string(i) + "\"}"}));
    }
    ASSERT_TRUE(pump_until([&] {
        return standin_->log.matching({w, "raised", "WebMessageReceived"}, mark_).size() >= 65;
    })) << standin_->log.text(mark_);
    auto& queue = webview::detail::page_messages();
    ASSERT_EQ(queue.size(), 64u);
    EXPECT_EQ(queue.entries().front().text, "{\"id\":\"m2\"}");
    EXPECT_EQ(queue.entries().back().source, L"https://p.example/65");
    EXPECT_EQ(queue.take_source_of("m1"), std::nullopt);
}

TEST_F(Engine, DpiChangesScaleTheClientArea) {
    ASSERT_EQ(create(), 0);
    ASSERT_EQ(webview::set_size(engine_, 400, 300, 0), 0);
    engine_->mark_size_set();
    const UINT dpi = GetDpiForWindow(window());
    const SIZE before = client_size(window());
    SIZE proposed{};
    EXPECT_TRUE(
        SendMessageW(window(), WM_GETDPISCALEDSIZE, dpi * 2, reinterpret_cast<LPARAM>(&proposed)));
    EXPECT_EQ(proposed.cx, before.cx * 2);
    EXPECT_EQ(proposed.cy, before.cy * 2);

    // Wine keeps the frame of the real DPI, so the outer size is what can be
    // checked: the scaled client size framed for the new DPI, not the suggestion.
    const auto outer_for = [&](SIZE client, UINT at) {
        // The call grows the rectangle outwards from the client area, so left and top can turn
        // negative; the outer size is therefore the difference of the edges.
        RECT r{0, 0, client.cx, client.cy};
        AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongPtrW(window(), GWL_STYLE)),
                                 FALSE, 0, at);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    const auto outer = [&] {
        RECT r{};
        GetWindowRect(window(), &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    // Far smaller than the size wanted, so a handler that simply adopted the suggestion would fail
    // the checks.
    RECT suggested{0, 0, 10, 10};
    const UINT larger = dpi * 3 / 2;
    SendMessageW(window(), WM_DPICHANGED, MAKEWPARAM(larger, larger),
                 reinterpret_cast<LPARAM>(&suggested));
    // From 96 to 144 DPI a client area of 400 by 300 becomes 600 by 450, and the frame for 144 DPI
    // is then added.
    const SIZE want = outer_for(SIZE{static_cast<LONG>(before.cx * larger / dpi),
                                     static_cast<LONG>(before.cy * larger / dpi)},
                                larger);
    EXPECT_EQ(outer().cx, want.cx);
    EXPECT_EQ(outer().cy, want.cy);

    // The stored DPI moved on: the next change scales from the new one.
    const SIZE now = client_size(window());
    // Had the handler kept the old DPI, going back to it would scale by 1 and leave the size as it
    // is; dividing by the larger DPI shrinks it.
    SendMessageW(window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    const SIZE back = outer_for(
        SIZE{static_cast<LONG>(now.cx * dpi / larger), static_cast<LONG>(now.cy * dpi / larger)},
        dpi);
    EXPECT_EQ(outer().cx, back.cx);
    EXPECT_EQ(outer().cy, back.cy);
}

TEST_F(Engine, TransparencyIsAskedForByPresenceAlone) {
    // The C runtime's putenv would delete an empty variable.
    SetEnvironmentVariableA("ZELKOR_TRANSPARENT", "");
    // The variable is removed right after creation, ahead of the assertion, so a failure cannot
    // make the windows of later tests transparent.
    const int status = create();
    SetEnvironmentVariableA("ZELKOR_TRANSPARENT", nullptr);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(GetWindowLongPtrW(window(), GWL_EXSTYLE) & WS_EX_NOREDIRECTIONBITMAP);
    EXPECT_TRUE(GetWindowLongPtrW(widget(), GWL_EXSTYLE) & WS_EX_NOREDIRECTIONBITMAP);
    EXPECT_TRUE(GetWindowLongPtrW(widget(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

TEST_F(Engine, HostsTheControlInAGivenWindow) {
    // Created without WS_VISIBLE, so if the window were visible after the drain, the engine would
    // have shown it.
    HWND parent = CreateWindowExW(0, L"STATIC", L"given", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // The parent may come as the handle itself or as the address of one.
    for (void* given : {static_cast<void*>(parent), static_cast<void*>(&parent)}) {
        // Each pass takes its own mark, since the fixture's mark would let the second pass see
        // lines from the first.
        const std::size_t from = standin_->settled_mark();
        ASSERT_EQ(webview::create_engine(false, given, &engine_), 0)
            << webview::last_error_message();
        // The engine reports the given window as its own and puts the widget inside it as a child,
        // yet does not add it to the open window count.
        EXPECT_EQ(window(), parent);
        EXPECT_EQ(GetParent(widget()), parent);
        EXPECT_EQ(webview::detail::engine_base::open_window_count(), 0);
        ASSERT_TRUE(drain(engine_));
        EXPECT_FALSE(IsWindowVisible(parent)) << "a given window is left as it is";
        EXPECT_TRUE(standin_->log.matching({"*", "MoveFocus"}, from).empty());
        ASSERT_EQ(webview::destroy_engine(engine_), 0);
        engine_ = nullptr;
        // The given window belongs to the caller: it has to survive the engine, serves the second
        // pass too, and is destroyed by the test.
        EXPECT_TRUE(IsWindow(parent));
    }
    DestroyWindow(parent);
}

} // namespace
