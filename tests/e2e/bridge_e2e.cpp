// The page bridge against the WebView2 stand-in. The seam tests host the engine
// and the bridge in this process, with this process's wire connected to a pipe
// the test serves: injected page messages must leave as CALL lines, RET, EVAL
// and PRINT lines cut by the command table must reach the page as scripts.
#include "app_with_standin.h"
#include "message_pump.h"
#include "process_env.h"
#include "standin_in_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "bridge/page_bridge.h"
#include "host/context.h"
#include "bridge/sec_msg_handler.h"
#include "bridge/window_scripts.h"
#include "webview/api.h"
#include "common/com_ptr.h"
#include "webview/detail/page_messages.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"
#include "wire/pipe_transport.h"

namespace {

using namespace peer::standin;
using namespace std::chrono_literals;
using peer::pump_until;
using peer::set_env;
using peer::WireLog;
using webview::engine;
using zelkor::com_ptr;

// Zero-pads to 32 lowercase hex digits, so hex_id(101) ends in 65 after thirty zeros. The 40-byte
// buffer leaves room for those digits and the terminator.
std::string hex_id(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%032x", n);
    return buf;
}

// Joins the pieces without escaping: id lands inside quotes as it is, and params must already be
// JSON text, such as ["x"] or [].
std::string invoke_message(const std::string& id, const std::string& params) {
    return "{\"id\":\"" + id + "\",\"method\":\"__invoke\",\"params\":" + params + "}";
}

class BridgeSeam : public ::testing::Test {
  protected:
    // Records the outcome of installing and connecting in flags instead of asserting here; SetUp
    // checks them, so every test reports a failed setup under its own name. The data folder
    // variable is set before SetUp creates the engine.
    static void SetUpTestSuite() {
        standin_ = new InProcess("bridge");
        installed_ = install_and_register("bridge", Hive::current_user).has_value();
        set_env("ZELKOR_WEBVIEW2_DATA", "C:\\users\\Public\\zelkor-bridge-e2e");
        wire_pipe_ = new peer::PipeServer(peer::unique_pipe_name("bridge-wire"));
        wire_ = new WireLog(*wire_pipe_);
        // The client side connects first and the server side accepts after it. A failed connect
        // short-circuits, so no time is spent waiting for a client that will not come.
        connected_wire_ =
            zelkor::wire::connect_wire(wire_pipe_->name()) && wire_pipe_->accept(peer::kPatience);
        if (connected_wire_) wire_->start();
        bridge_ = zelkor::bridge::install(context_).release(); // serves the whole suite
    }
    static void TearDownTestSuite() {
        if (engine_) webview::destroy_engine(engine_);
        wire_->stop();
        delete standin_;
        delete wire_;
        // The registration stays: other test programs may be starting the
        // launcher against the same prefix right now.
    }

    void SetUp() override {
        ASSERT_TRUE(installed_) << "stand-in not installed";
        ASSERT_TRUE(connected_wire_) << "wire pipe not connected";
        if (!engine_) {
            ASSERT_EQ(webview::create_engine(false, nullptr, &engine_), 0)
                << webview::last_error_message();
            context_.facts.engine = engine_;
            ASSERT_TRUE(standin_->connect()) << "stand-in never connected";
            // The bound name must match the method that invoke_message writes, or injected calls
            // would not reach on_invoke.
            ASSERT_EQ(webview::bind(engine_, "__invoke", zelkor::bridge::on_invoke, nullptr), 0);
            const auto created = standin_->log.wait_for({"env", "CreateCoreWebView2Controller"});
            ASSERT_TRUE(created && created->size() > 2 && (*created)[2]) << standin_->log.text();
            // Field 2 of the creation record is the webview's id. The same id addresses injected
            // messages and begins the log records that the tests match.
            subject_ = *(*created)[2];
        }
        // Taken last, so the records written while the engine was being created do not count as
        // this test's output.
        report_mark_ = standin_->log.size();
        wire_mark_ = wire_->size();
    }

    // Waits (pumping) until `count` wire lines arrived since the test began.
    std::vector<std::string> await_wire(std::size_t count) {
        // Every poll replaces the list with a full snapshot, so the result can hold more than
        // count lines. On a timeout it holds whatever came, and the caller's comparison then shows
        // the shortfall.
        std::vector<std::string> lines;
        pump_until([&] {
            lines = wire_->from(wire_mark_);
            return lines.size() >= count;
        });
        return lines;
    }
    // Waits (pumping) until `count` scripts ran in the main webview since the test began.
    std::vector<std::string> await_scripts(std::size_t count) {
        std::vector<Fields> found;
        pump_until([&] {
            found = standin_->log.matching({subject_, "ExecuteScript"}, report_mark_);
            return found.size() >= count;
        });
        // Field 2 of an ExecuteScript record is the script text, after the webview id and the
        // record name.
        return field_texts(found, 2);
    }
    // Cuts the line with the command table and runs its UI handler, as the
    // dispatcher does on the UI thread.
    void run_command(const std::string& line) {
        zelkor::wire::MenuBuilder builder;
        auto args = zelkor::wire::match_command(line, builder);
        // A fatal assertion in a helper leaves only the helper: the test is marked failed but
        // carries on with its next command.
        ASSERT_TRUE(args) << line;
        const auto& handler = zelkor::wire::ui_handler_of(args->id);
        ASSERT_TRUE(handler) << line;
        handler(*args);
    }
    // Asks the engine for its controller and the controller for its webview. Without a controller
    // the returned pointer is empty, so callers must check it.
    com_ptr<ICoreWebView2> main_webview() {
        void* controller = nullptr;
        webview::native_handle(engine_, webview::handle_controller, &controller);
        com_ptr<ICoreWebView2> webview;
        if (controller)
            static_cast<ICoreWebView2Controller*>(controller)->get_CoreWebView2(webview.put());
        return webview;
    }

    static inline InProcess* standin_ = nullptr;
    static inline peer::PipeServer* wire_pipe_ = nullptr;
    static inline WireLog* wire_ = nullptr;
    static inline bool installed_ = false;
    static inline bool connected_wire_ = false;
    static inline engine* engine_ = nullptr;
    static inline zelkor::host::Context context_;
    static inline zelkor::host::Area* bridge_ = nullptr;
    static inline std::string subject_;
    // Not static, unlike the members above: the marks belong to one test, and GoogleTest builds a
    // new fixture object for each.
    std::size_t report_mark_ = 0;
    std::size_t wire_mark_ = 0;
};

TEST_F(BridgeSeam, MainWindowCallsCarryThePageOrigin) {
    struct Row {
        const char* source;
        const char* params;
        const char* sent;
    };
    // The origin is appended as the last array element, or becomes the only one for []. The
    // default port 443 is dropped but 8080 stays, path and query go, and about:blank gives the
    // text null. In the last row the host is what follows the @, not the name before it.
    const Row rows[] = {
        {"https://host:443/x", R"(["x"])", R"(["x","https://host"])"},
        {"file:///C:/app/index.html", R"(["x"])", R"(["x","file://"])"},
        {"about:blank", R"(["x"])", R"(["x","null"])"},
        {"http://host:8080/p?q", R"(["x"])", R"(["x","http://host:8080"])"},
        {"https://host/", "[]", R"(["https://host"])"},
        {"https://host/", R"(["a\nb",2])", R"(["a\nb",2,"https://host"])"},
        {"https://pay.bank.example:pw@evil.example/", R"(["x"])",
         R"(["x","https://evil.example"])"},
    };
    std::vector<std::string> expected;
    // Incremented before use, so the seven rows get ids 101 to 107, ending in 65 to 6b.
    int n = 100;
    for (const auto& r : rows) {
        const std::string id = hex_id(++n);
        ASSERT_TRUE(standin_->control.inject(
            {subject_, "message", r.source, invoke_message(id, r.params)}));
        expected.push_back("CALL " + id + " " + r.sent);
    }
    const auto lines = await_wire(expected.size());
    // Compares whole lists, so a lost, repeated or reordered call fails as well as a wrong origin.
    EXPECT_EQ(lines, expected);
    for (const auto& entry : webview::detail::page_messages().entries())
        EXPECT_EQ(entry.text.find("\"method\":\"__invoke\""), std::string::npos)
            << "answered calls leave the recent page messages: " << entry.text;
}

TEST_F(BridgeSeam, MalformedCallIdsAreDroppedWithTheirPageMessage) {
    // The last two have forms that RET accepts for other kinds of call, yet a page message may not
    // use them. The 65 letters are all valid hex digits, so that id is refused for its length.
    const std::string bad_ids[] = {"", "not-hex", std::string(65, 'a'), "q12", "w2:7"};
    for (const auto& id : bad_ids)
        ASSERT_TRUE(standin_->control.inject(
            {subject_, "message", "https://host/", invoke_message(id, R"(["x"])")}));
    // A good call after them: if any bad one had been sent it would come first.
    const std::string good = hex_id(7);
    ASSERT_TRUE(standin_->control.inject(
        {subject_, "message", "https://host/", invoke_message(good, "[]")}));
    const auto lines = await_wire(1);
    // Must be fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty()) << standin_->log.text(report_mark_);
    EXPECT_EQ(lines.front(), "CALL " + good + R"( ["https://host"])");
    EXPECT_EQ(lines.size(), 1u);
    for (const auto& entry : webview::detail::page_messages().entries())
        EXPECT_EQ(entry.text.find("\"method\":\"__invoke\""), std::string::npos) << entry.text;
}

TEST_F(BridgeSeam, RetAnswersEachCallIdForm) {
    auto& windows = zelkor::bridge::secondary_windows();
    std::vector<std::string> w2_scripts;
    windows.open("w2");
    // The callback holds a reference to the local vector, so the window has to be closed before
    // this test returns.
    windows.attach("w2", [&](const std::string& s) { w2_scripts.push_back(s); });

    const std::string id = hex_id(0xabc);
    // The three id forms take different routes: a hex id answers the main page, q12 comes back on
    // the wire as GOT 12, and w2:7 settles call 7 in window w2. The last two lines, with a
    // sequence that is no number and a window that was not opened, must produce nothing.
    run_command("RET " + id + " 0 {\"a\":1}");
    run_command("RET " + id + " 5 {\"err\":\"x\"}");
    run_command("RET " + id + " 0 ");
    run_command("RET q12 0 {\"ok\":true}");
    run_command("RET q12 3 [1]");
    run_command("RET w2:7 1 \"nope\"");
    run_command("RET w2:8 0 {\"v\":\"a b\"}");
    run_command("RET w2:x 0 {}");
    run_command("RET w9:1 0 {}");

    const auto scripts = await_scripts(3);
    // Status 5 reaches the page as 1, and an empty body becomes undefined rather than an empty
    // string. Other bodies travel as quoted JSON text, hence the doubled escapes.
    EXPECT_EQ(scripts,
              (std::vector<std::string>{
                  "window.__webview__.onReply(\"" + id + "\", 0, \"{\\\"a\\\":1}\")",
                  "window.__webview__.onReply(\"" + id + "\", 1, \"{\\\"err\\\":\\\"x\\\"}\")",
                  "window.__webview__.onReply(\"" + id + "\", 0, undefined)"}));
    // The GOT lines carry no status: q12 answered with 0 and with 3 gives the same form.
    EXPECT_EQ(await_wire(2), (std::vector<std::string>{"GOT 12 {\"ok\":true}", "GOT 12 [1]"}));
    EXPECT_EQ(w2_scripts,
              (std::vector<std::string>{R"(window.__zelkResolve(7,false,"\"nope\""))",
                                        R"(window.__zelkResolve(8,true,"{\"v\":\"a b\"}"))"}));
    windows.close("w2");
}

TEST_F(BridgeSeam, EvalAndPrintReachTheAddressedWindows) {
    auto& windows = zelkor::bridge::secondary_windows();
    std::vector<std::string> w2, w3;
    windows.open("w2");
    windows.attach("w2", [&](const std::string& s) { w2.push_back(s); });
    windows.open("w3"); // its browser is still being created

    // No target and @main both mean the main page, while @* means every window. An empty target or
    // the unknown w9 is dropped. The backslash and n sent to w2 arrive there as a real line break.
    run_command("EVAL one()");
    run_command("EVAL@main two()");
    run_command("EVAL@ lost()");
    run_command("EVAL@w9 lost()");
    run_command("EVAL@w2 a\\nb");
    run_command("EVAL@w3 queued()");
    run_command("EVAL@* location.reload()");
    run_command("PRINT");
    run_command("PRINT@w2");
    run_command("PRINT@");
    run_command("EVAL marker()");

    // Five scripts are due in the main page. The marker was sent last, so once it has run, a
    // lost() script that had slipped through would show up before it.
    EXPECT_EQ(await_scripts(5), (std::vector<std::string>{"one()", "two()", "location.reload()",
                                                          "window.print()", "marker()"}));
    EXPECT_EQ(w2, (std::vector<std::string>{"a\nb", "location.reload()", "window.print()"}));
    EXPECT_TRUE(w3.empty());
    // The two waiting scripts are queued() and the reload sent to @*; neither PRINT form was meant
    // for w3.
    EXPECT_EQ(windows.pending("w3"), 2u);
    windows.attach("w3", [&](const std::string& s) { w3.push_back(s); });
    // Checked with no pumping in between, so attach itself must hand over the queued scripts, in
    // the order they came.
    EXPECT_EQ(w3, (std::vector<std::string>{"queued()", "location.reload()"}));
    windows.close("w2");
    windows.close("w3");
}

TEST_F(BridgeSeam, SecondaryWindowMessagesLeaveAsWindowCalls) {
    // The handler for w2 is hung on the main webview, so messages injected there also reach it and
    // leave under the w2 name.
    auto webview = main_webview();
    ASSERT_TRUE(webview);
    auto handler = zelkor::make_com<zelkor::bridge::SecMsgHandler>("w2");
    EventRegistrationToken token{};
    ASSERT_EQ(webview->add_WebMessageReceived(handler.get(), &token), S_OK);

    struct Row {
        const char* source;
        const char* message;
        const char* call; // nothing expected when empty
    };
    // The text is split at the first colon: 5:a:b is sequence 5 with body a:b, and 4: has an empty
    // body. A missing colon, an empty or non-numeric sequence, and one of 16 digits give no call.
    // The body is sent as one JSON string, so its quotes are escaped.
    const Row rows[] = {
        {"https://host:443/w", R"(3:{"method":"a","params":[]})",
         R"(CALL w2:3 ["{\"method\":\"a\",\"params\":[]}","https://host"])"},
        {"https://host/", "x:1", ""},
        {"https://host/", ":1", ""},
        {"https://host/", "1234567890123456:x", ""},
        {"https://host/", "no colon", ""},
        {"about:blank", "4:", R"(CALL w2:4 ["","null"])"},
        {"http://h:81/", "5:a:b", R"(CALL w2:5 ["a:b","http://h:81"])"},
        {"https://pay.bank.example:pw@evil.example/", "6:x",
         R"(CALL w2:6 ["x","https://evil.example"])"},
    };
    std::vector<std::string> expected;
    for (const auto& r : rows) {
        ASSERT_TRUE(standin_->control.inject({subject_, "message", r.source, r.message}));
        if (*r.call) expected.push_back(r.call);
    }
    // Waits until all eight messages were raised, including the four that yield no call; waiting
    // for the wire lines alone would not show that those had been handled.
    ASSERT_TRUE(pump_until([&] {
        return standin_->log.matching({subject_, "raised", "WebMessageReceived"}, report_mark_)
                   .size() >= std::size(rows);
    })) << standin_->log.text(report_mark_);
    EXPECT_EQ(await_wire(expected.size()), expected);
    // The webview is shared by the suite, so a handler left behind would also see the messages of
    // later tests.
    webview->remove_WebMessageReceived(token);
}

// Through the real launcher: the runtime serves the wire, the stand-in reports
// what reaches the page.
struct BridgeApp : peer::AppWithStandin {
    BridgeApp() : AppWithStandin("bridge-app") {}

    void start(std::map<std::string, std::string> env = {}) {
        // A fatal failure inside the base start returns only from there; this macro makes it end
        // this function too.
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.page = L"https://host/", .title = L"Bridge test", .env = std::move(env)}));
        ASSERT_TRUE(wait_started().value_or("").starts_with("SYS theme"))
            << launcher->stderr_text();
    }
    void page_message(const std::string& source, const std::string& text) {
        ASSERT_TRUE(control.inject({"w1", "message", source, text}));
    }
    // Scripts run in the main page from `from` on, waiting for `count` of them.
    std::vector<std::string> scripts(std::size_t from, std::size_t count) {
        // Counts from the caller's mark, which keeps scripts run during startup out of the result.
        return field_texts(log.wait_count({"w1", "ExecuteScript"}, count, from), 2);
    }
};

TEST(BridgeLauncher, PageCallsCarryTheirOriginAndOptionsReachTheRuntime) {
    BridgeApp app;
    // The nested folders let the later check show that missing parents are created too.
    const std::wstring data = peer::scratch_folder("bridge-data") + L"a\\b\\profile";
    app.start({{"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "--lang=de"},
               {"ZELKOR_WEBVIEW2_DATA", peer::narrow(data)}});

    const auto options = app.log.wait_for({"env", "options"});
    ASSERT_TRUE(options) << app.log.text();
    EXPECT_EQ(*options, (Fields{"env", "options", "--lang=de", std::nullopt, "89.0.774.44", "0"}));
    const auto created = app.log.wait_for({"env", "CreateWebViewEnvironmentWithOptionsInternal"});
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)[4], peer::narrow(data));
    EXPECT_TRUE(peer::file_exists(data)) << "the data folder was not created with its parents";

    struct Row {
        const char* source;
        const char* params;
        const char* sent;
    };
    const Row rows[] = {
        {"https://host:443/x", R"(["x"])", R"(["x","https://host"])"},
        {"file:///C:/app/index.html", R"(["x"])", R"(["x","file://"])"},
        {"about:blank", R"(["x"])", R"(["x","null"])"},
        {"http://host:8080/p", R"(["x"])", R"(["x","http://host:8080"])"},
        {"https://host/", "[]", R"(["https://host"])"},
    };
    int n = 0;
    for (const auto& r : rows) {
        const std::string id = hex_id(++n);
        // Sent ahead of every good call: the zz prefix makes the id invalid, and if it were
        // forwarded, the next read_line would return it instead of the expected line.
        app.page_message("about:blank", invoke_message("zz" + id, R"(["dropped"])"));
        app.page_message(r.source, invoke_message(id, r.params));
        EXPECT_EQ(app.wire.read_line(peer::kPatience), "CALL " + id + " " + r.sent) << r.source;
    }
}

TEST(BridgeLauncher, RuntimeAnswersAndScriptsReachThePage) {
    BridgeApp app;
    app.start();
    // Taken once the log has settled, so startup scripts are not counted among the seven awaited
    // below.
    const std::size_t mark = app.log.settled_size();
    const std::string id = hex_id(0x5eed);
    // The explicit std::string wrappers are needed because a braced list in a range-for must have
    // one element type, and the concatenated lines are already strings.
    for (const std::string& line :
         {"RET " + id + " 0 {\"a\":1}", "RET " + id + " 5 {\"a\":1}", std::string("EVAL one()"),
          std::string("EVAL@main two()"), std::string("EVAL@ lost()"),
          std::string("EVAL@w7 lost()"), std::string("EVAL@* three()"), std::string("PRINT"),
          std::string("EVAL marker()")})
        ASSERT_TRUE(app.wire.write_line(line));
    // Seven is two replies plus five scripts: one, two, three, print and marker. The two lost()
    // lines add nothing.
    auto scripts = app.scripts(mark, 7);
    // The engine delivers replies through its dispatch queue, after the EVALs
    // already posted; among themselves each kind keeps its order.
    std::vector<std::string> replies;
    // Moves the replies into their own list while erasing them, so each kind can be compared in
    // its own order whatever the interleaving.
    std::erase_if(scripts, [&](const std::string& s) {
        if (!s.starts_with("window.__webview__.onReply(")) return false;
        replies.push_back(s);
        return true;
    });
    EXPECT_EQ(replies, (std::vector<std::string>{
                           "window.__webview__.onReply(\"" + id + "\", 0, \"{\\\"a\\\":1}\")",
                           "window.__webview__.onReply(\"" + id + "\", 1, \"{\\\"a\\\":1}\")"}))
        << app.log.text(mark);
    EXPECT_EQ(scripts,
              (std::vector<std::string>{"one()", "two()", "three()", "window.print()", "marker()"}))
        << app.log.text(mark);
    ASSERT_TRUE(app.wire.write_line("RET q12 0 {\"ok\":true}"));
    EXPECT_EQ(app.wire.read_line(peer::kPatience), "GOT 12 {\"ok\":true}");
}

TEST(BridgeLauncher, DebugTraceNeverShowsSecrets) {
    BridgeApp app;
    app.start({{"ZELKOR_LAUNCHER_DEBUG", "1"}});
    const std::string plain = hex_id(1), secret = hex_id(2);
    // The real request is JSON inside a JSON string, so the method name that decides on redaction
    // sits one level below the __invoke call.
    const std::string plain_params = R"(["{\"method\":\"app.ping\",\"params\":[]}"])";
    const std::string secret_params =
        R"(["{\"method\":\"secrets.set\",\"params\":[\"token\",\"hunter2\"]}"])";
    app.page_message("https://host/", invoke_message(plain, plain_params));
    app.page_message("https://host/", invoke_message(secret, secret_params));
    const auto first = app.wire.read_line(peer::kPatience);
    const auto second = app.wire.read_line(peer::kPatience);
    // Both lines must have arrived before second is dereferenced below.
    ASSERT_TRUE(first && second);
    // The runtime still gets the whole call.
    EXPECT_NE(second->find("hunter2"), std::string::npos) << *second;
    // The launcher is made to exit before its error output is read, so the trace is complete and
    // the search for the secret covers all of it.
    ASSERT_TRUE(app.wire.write_line("QUIT"));
    EXPECT_EQ(app.launcher->wait(peer::kPatience), 0u);
    const std::string err = app.launcher->stderr_text();
    // An ordinary call is traced in full, with its origin; the redacted one below keeps its id and
    // method name but loses its parameters.
    EXPECT_NE(err.find("launcher: CALL " + plain + " " +
                       R"(["{\"method\":\"app.ping\",\"params\":[]}","https://host"])" + "\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("launcher: CALL " + secret + " secrets.set <redacted>\n"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("hunter2"), std::string::npos) << err;
}

} // namespace
