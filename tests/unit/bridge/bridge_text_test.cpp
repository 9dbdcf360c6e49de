// The page bridge's plain text work: origins, call-id routes, the params
// rewrite, CALL lines and traces, secondary messages, resolve scripts and the
// per-window script store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bridge_text.h"
#include "bridge/window_scripts.h"

namespace zelkor::bridge {
namespace {

TEST(BridgeText, PageOrigin) {
    struct Row {
        const char* url;
        const char* origin;
    };
    const Row rows[] = {
        {"https://host:443/x", "https://host"},
        {"https://host/x?y#z", "https://host"},
        {"HTTPS://Host:443", "https://Host"},
        {"http://host:80/", "http://host"},
        {"http://host:8080/a", "http://host:8080"},
        {"https://host:80/", "https://host:80"},
        {"http://host:443/", "http://host:443"},
        {"ws://host:0/", "ws://host"},
        {"http://[::1]/p", "http://[::1]"},
        {"http://[::1]:80/p", "http://[::1]"},
        {"http://[::1]:9000?q", "http://[::1]:9000"},
        {"http://host#frag:99", "http://host"},
        {"file:///C:/app/index.html", "file://"},
        {"FILE://server/share", "file://"},
        {"about:blank", "null"},
        {"", "null"},
        {"https://", "https://"},
        // User info is never part of an origin, however host-like it looks.
        {"https://user@host:443/", "https://host"},
        {"https://pay.bank.example:pw@evil.example/", "https://evil.example"},
        {"https://user:pw@host:8443/p", "https://host:8443"},
        {"http://a@b@host:80/", "http://host"},
        {"https://u:p@[::1]:9000/", "https://[::1]:9000"},
        {"https://user:443@host/", "https://host"},
        {"https://host/path@elsewhere", "https://host"},
        {"https://host?to=a@b", "https://host"},
        {"https://host#a@b", "https://host"},
        {"https://evil.example\\@pay.bank.example/", "https://evil.example"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(page_origin(r.url), r.origin) << r.url;
}

TEST(BridgeText, EngineCallIds) {
    EXPECT_TRUE(is_engine_call_id("0123456789abcdefABCDEF"));
    EXPECT_TRUE(is_engine_call_id(std::string(64, 'f')));
    EXPECT_FALSE(is_engine_call_id(std::string(65, 'f')));
    for (const char* bad : {"", "12g4", "q12", "w2:7", "ab cd", "-1"})
        EXPECT_FALSE(is_engine_call_id(bad)) << bad;
}

TEST(BridgeText, CallRoutes) {
    struct Row {
        const char* id;
        CallTarget target;
        const char* reply_or_window;
        const char* sequence;
    };
    const Row rows[] = {
        {"q12", CallTarget::runtime, "12", ""},
        {"q0", CallTarget::runtime, "0", ""},
        {"q", CallTarget::engine, "", ""},
        {"q1x", CallTarget::engine, "", ""},
        {"w2:7", CallTarget::window, "w2", "7"},
        {"popup1:123456789012345678", CallTarget::window, "popup1", "123456789012345678"},
        {":5", CallTarget::window, "", "5"},
        {"w2:", CallTarget::none, "", ""},
        {"w2:7a", CallTarget::none, "", ""},
        {"w2:7:8", CallTarget::none, "", ""},
        {"q1:2", CallTarget::window, "q1", "2"},
        {"0123abcd", CallTarget::engine, "", ""},
        {"", CallTarget::engine, "", ""},
    };
    for (const auto& r : rows) {
        const CallRoute route = route_call(r.id);
        EXPECT_EQ(route.target, r.target) << r.id;
        if (r.target == CallTarget::runtime) {
            EXPECT_EQ(route.reply_id, r.reply_or_window) << r.id;
        }
        if (r.target == CallTarget::window) {
            EXPECT_EQ(route.window_id, r.reply_or_window) << r.id;
            EXPECT_EQ(route.sequence, r.sequence) << r.id;
        }
    }
}

TEST(BridgeText, ParamsWithOrigin) {
    struct Row {
        const char* params;
        const char* origin;
        const char* sent;
    };
    const Row rows[] = {
        {R"(["x"])", "https://host", R"(["x","https://host"])"},
        {"[]", "null", R"(["null"])"},
        {"[ \t\r\n]", "file://", "[ \t\r\n\"file://\"]"},
        {R"([1, 2 ])", "null", R"([1, 2 ,"null"])"},
        {R"(["a"])", "o\"\n", R"(["a","o\"\n"])"},
        {"[", "null", "["},
        {"", "null", ""},
        {R"({"a":1})", "null", R"({"a":1})"},
        {"]", "null", "]"},
        // Only what follows the first byte decides whether the array is empty.
        {"x]", "null", R"(x"null"])"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(params_with_origin(r.params, r.origin), r.sent) << r.params;
}

TEST(BridgeText, CallLineAndTrace) {
    const std::string id(32, 'a');
    EXPECT_EQ(call_line(id, R"(["x","null"])"), "CALL " + id + R"( ["x","null"])");

    struct Row {
        const char* params;
        const char* trace_tail; // after "launcher: CALL <id> "
    };
    const Row rows[] = {
        {R"(["x","https://host"])", R"(["x","https://host"])"},
        {R"(["{\"method\":\"app.ping\",\"params\":[1]}","null"])",
         R"(["{\"method\":\"app.ping\",\"params\":[1]}","null"])"},
        {R"(["{\"method\":\"secrets.set\",\"params\":[\"k\",\"hunter2\"]}","null"])",
         "secrets.set <redacted>"},
        {R"(["{\"method\":\"secrets.get\",\"params\":[\"k\"]}","null"])", "secrets.get <redacted>"},
        // An escape the JSON routines do not read hides the method.
        {R"(["{\"method\":\"secrets.set\",\"params\":[\"k\",\"\u00e9hunter2\"]}","null"])",
         "secrets <redacted>"},
        {R"(["{\"method\":\"mysecrets.set\",\"params\":[\"v\"]}","null"])",
         R"(["{\"method\":\"mysecrets.set\",\"params\":[\"v\"]}","null"])"},
        {R"(["null"])", R"(["null"])"},
    };
    for (const auto& r : rows) {
        const std::string trace = call_trace(id, r.params);
        EXPECT_EQ(trace, "launcher: CALL " + id + " " + r.trace_tail + "\n") << r.params;
        if (std::string(r.trace_tail).ends_with("<redacted>")) {
            EXPECT_EQ(trace.find("hunter2"), std::string::npos) << trace;
        }
    }
}

TEST(BridgeText, SecondaryMessages) {
    struct Row {
        const char* message;
        bool accepted;
        const char* sequence;
        const char* payload;
    };
    const Row rows[] = {
        {"1:{\"method\":\"a\"}", true, "1", "{\"method\":\"a\"}"},
        {"42:", true, "42", ""},
        {"7:a:b", true, "7", "a:b"},
        {"123456789012345:x", true, "123456789012345", "x"},
        {"1234567890123456:x", false, "", ""},
        {":x", false, "", ""},
        {"1a:x", false, "", ""},
        {" 1:x", false, "", ""},
        {"-1:x", false, "", ""},
        {"no colon", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& r : rows) {
        const auto parsed = parse_secondary_message(r.message);
        ASSERT_EQ(parsed.has_value(), r.accepted) << r.message;
        if (!parsed) continue;
        EXPECT_EQ(parsed->sequence, r.sequence) << r.message;
        EXPECT_EQ(parsed->payload, r.payload) << r.message;
    }
    const auto parsed = parse_secondary_message("3:say \"hi\"\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(secondary_call_line("w2", *parsed, "https://host"),
              R"(CALL w2:3 ["say \"hi\"\n","https://host"])");
}

TEST(BridgeText, WindowResolveScripts) {
    EXPECT_EQ(window_resolve_script("7", 1, R"("nope")"),
              R"(window.__zelkResolve(7,false,"\"nope\""))");
    EXPECT_EQ(window_resolve_script("12", 0, R"({"a":[1,"\n"]})"),
              R"(window.__zelkResolve(12,true,"{\"a\":[1,\"\\n\"]}"))");
    EXPECT_EQ(window_resolve_script("3", -1, ""), R"(window.__zelkResolve(3,false,""))");
}

TEST(WindowScripts, QueuesUntilTheBrowserExistsThenRunsInOrder) {
    WindowScripts store;
    std::vector<std::string> ran;
    const auto runner = [&](const std::string& s) { ran.push_back(s); };

    for (const char* refused : {"main", "", "*"})
        EXPECT_FALSE(store.open(refused)) << refused;
    EXPECT_TRUE(store.open("w2"));
    EXPECT_FALSE(store.open("w2"));
    EXPECT_FALSE(store.eval("w9", "lost"));
    EXPECT_FALSE(store.eval("main", "lost"));
    EXPECT_FALSE(store.attach("w9", runner));

    EXPECT_TRUE(store.eval("w2", "one"));
    EXPECT_TRUE(store.eval("w2", "two"));
    EXPECT_EQ(store.pending("w2"), 2u);
    EXPECT_TRUE(ran.empty());

    EXPECT_TRUE(store.attach("w2", runner));
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(store.pending("w2"), 0u);
    EXPECT_TRUE(store.eval("w2", "three"));
    EXPECT_EQ(ran.back(), "three");

    store.close("w2");
    EXPECT_FALSE(store.eval("w2", "after close"));
    EXPECT_EQ(ran.size(), 3u);
}

TEST(WindowScripts, ScriptsQueuedWhileDrainingKeepTheirOrderAndCloseIsSafe) {
    WindowScripts store;
    std::vector<std::string> ran;
    ASSERT_TRUE(store.open("w1"));
    store.eval("w1", "first");
    store.eval("w1", "second");
    EXPECT_TRUE(store.attach("w1", [&](const std::string& s) {
        ran.push_back(s);
        if (s == "first") store.eval("w1", "queued while draining");
    }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued while draining"}));

    ASSERT_TRUE(store.open("w3"));
    store.eval("w3", "close me");
    store.eval("w3", "never");
    std::vector<std::string> ran3;
    EXPECT_TRUE(store.attach("w3", [&](const std::string& s) {
        ran3.push_back(s);
        store.close("w3");
    }));
    // The copy taken before the first script still runs the rest of its batch.
    EXPECT_EQ(ran3, (std::vector<std::string>{"close me", "never"}));
    EXPECT_FALSE(store.contains("w3"));
}

TEST(WindowScripts, IdsInRegistryOrder) {
    WindowScripts store;
    for (const char* id : {"w10", "popup1", "w2", "W1"})
        ASSERT_TRUE(store.open(id));
    EXPECT_EQ(store.ids(), (std::vector<std::string>{"W1", "popup1", "w10", "w2"}));
}

} // namespace
} // namespace zelkor::bridge
