// The neutral half of the engine host, driven through a recording engine whose
// "WebView2" is a list of registered scripts and whose UI queue is explicit.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "common/utf8.h"
#include "webview/api.h"
#include "webview/detail/engine_scripts.h"
#include "webview/detail/page_messages.h"

namespace webview::detail {
namespace {

class RecordingEngine : public engine_base {
  public:
    // Scripts as the browser holds them, in registration order: {id, text}.
    std::vector<std::pair<std::wstring, std::string>> registered;
    std::vector<std::string> evaluated;
    std::deque<std::function<void()>> queue;
    std::vector<std::tuple<int, int, int>> sizes;
    int terminated = 0;
    int next_id = 1;
    bool fail_registration = false;
    bool has_window = false;

    std::vector<std::string> navigated;

    void navigate(const std::string& url) override { navigated.push_back(url); }
    result<void*> window_handle() const override {
        if (!has_window) return exception(status_invalid_state);
        return reinterpret_cast<void*>(0x1234);
    }
    result<void*> widget_handle() const override { return exception(status_invalid_state); }
    result<void*> controller_handle() const override { throw std::runtime_error("boom"); }
    void run() override {}
    void terminate() override { ++terminated; }
    void dispatch(std::function<void()> closure) override { queue.push_back(std::move(closure)); }
    void set_title(const std::string&) override {}
    void set_size(int w, int h, int hint) override { sizes.emplace_back(w, h, hint); }
    void set_html(const std::string&) override {}
    void eval(const std::string& script) override { evaluated.push_back(script); }
    user_script create_document_script(const std::string& script) override {
        user_script record{script, {}, zelkor::to_utf16(script)};
        if (fail_registration) return record;
        record.id = L"s" + std::to_wstring(next_id++);
        registered.emplace_back(record.id, script);
        return record;
    }
    void remove_document_scripts(std::list<user_script>& scripts) override {
        for (const auto& s : scripts)
            std::erase_if(registered, [&](const auto& r) { return r.first == s.id; });
    }
    void pump_messages_while(std::function<bool()> keep) override {
        while (keep() && !queue.empty())
            run_queued();
    }

    void run_queued() {
        auto closure = std::move(queue.front());
        queue.pop_front();
        closure();
    }
    void run_all() {
        while (!queue.empty())
            run_queued();
    }
    void default_size() { queue_default_size(); }
    void engine_scripts() { add_engine_scripts(); }
    std::vector<std::string> registered_texts() const {
        std::vector<std::string> texts;
        for (const auto& r : registered)
            texts.push_back(r.second);
        return texts;
    }
};

struct Call {
    std::string id, params;
    void* arg;
    int which;
};

TEST(EngineBindings, BindAddsScriptAndBindsCurrentDocument) {
    RecordingEngine e;
    std::vector<Call> calls;
    int token = 0;
    ASSERT_EQ(bind(
                  &e, "__invoke",
                  [&](auto& id, auto& p, void* a) {
                      calls.push_back({id, p, a, 1});
                  },
                  &token),
              status_ok);
    ASSERT_EQ(e.registered.size(), 1u);
    EXPECT_EQ(e.registered[0].second,
              "(function() {\n  'use strict';\n  var methods = [\"__invoke\"];\n"
              "  methods.forEach(function(name) {\n    window.__webview__.onBind(name);\n"
              "  });\n})()");
    ASSERT_EQ(e.evaluated.size(), 1u);
    EXPECT_EQ(e.evaluated[0],
              "if (window.__webview__) {\nwindow.__webview__.onBind(\"__invoke\")\n}");

    // A second bind of the same name changes nothing and the first stays in force.
    EXPECT_EQ(bind(
                  &e, "__invoke",
                  [&](auto& id, auto& p, void* a) {
                      calls.push_back({id, p, a, 2});
                  },
                  nullptr),
              status_duplicate);
    EXPECT_EQ(last_error_message(), "");
    EXPECT_EQ(e.registered.size(), 1u);
    EXPECT_EQ(e.evaluated.size(), 1u);

    e.handle_page_message(R"({"id":"00ff","method":"__invoke","params":["{\"a\":1}",2]})");
    EXPECT_TRUE(calls.empty()) << "the callback runs after the message was handled";
    e.run_all();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].which, 1);
    EXPECT_EQ(calls[0].id, "00ff");
    EXPECT_EQ(calls[0].params, R"(["{\"a\":1}",2])");
    EXPECT_EQ(calls[0].arg, &token);
}

TEST(EngineBindings, UnboundOrMalformedMessagesAreIgnored) {
    RecordingEngine e;
    int called = 0;
    ASSERT_EQ(bind(
                  &e, "f", [&](auto&, auto&, void*) { ++called; }, nullptr),
              status_ok);
    const char* messages[] = {
        R"({"id":"1","method":"g","params":[]})",
        "not json",
        "",
        R"(["f"])",
        R"({"id":"1","params":[]})",
        R"({"method":"f\u0000"})",
    };
    for (const char* m : messages)
        e.handle_page_message(m);
    EXPECT_TRUE(e.queue.empty());
    EXPECT_EQ(called, 0);
}

TEST(EngineBindings, ReplacingTheBindScriptKeepsItsPlace) {
    RecordingEngine e;
    e.engine_scripts();
    init(&e, "first()");
    ASSERT_EQ(bind(
                  &e, "zeta", [](auto&, auto&, void*) {}, nullptr),
              status_ok);
    init(&e, "last()");
    const user_script* before = e.bound_names_script();
    ASSERT_EQ(bind(
                  &e, "alpha", [](auto&, auto&, void*) {}, nullptr),
              status_ok);

    const auto texts = e.registered_texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], post_function_script());
    EXPECT_EQ(texts[1], engine_object_script());
    EXPECT_EQ(texts[2], "first()");
    EXPECT_EQ(texts[3], bind_script({"alpha", "zeta"}));
    EXPECT_EQ(texts[4], "last()");
    // The record stays in place and now carries the browser's new id.
    EXPECT_EQ(e.bound_names_script(), before);
    EXPECT_EQ(e.bound_names_script()->text, texts[3]);
    EXPECT_EQ(e.bound_names_script()->id, e.registered[3].first);
    std::vector<std::string> list;
    for (const auto& s : e.document_scripts())
        list.push_back(s.text);
    EXPECT_EQ(list, texts);
}

TEST(EngineBindings, FailedRegistrationKeepsARecordWithoutId) {
    RecordingEngine e;
    e.fail_registration = true;
    init(&e, "x()");
    ASSERT_EQ(e.document_scripts().size(), 1u);
    EXPECT_TRUE(e.document_scripts().front().id.empty());
    EXPECT_TRUE(e.registered.empty());
}

TEST(EngineReplies, ResolveEvaluatesOnReplyLater) {
    struct Row {
        std::string id;
        int status;
        std::string result, script;
    };
    const Row rows[] = {
        {"ab12", 0, "", "window.__webview__.onReply(\"ab12\", 0, undefined)"},
        {"ab12", 0, "{\"x\":\"y\"}",
         "window.__webview__.onReply(\"ab12\", 0, \"{\\\"x\\\":\\\"y\\\"}\")"},
        {"c", -1, "\"no\"", "window.__webview__.onReply(\"c\", -1, \"\\\"no\\\"\")"},
        {"d\"", 7, "line\nbreak", "window.__webview__.onReply(\"d\\\"\", 7, \"line\\nbreak\")"},
    };
    for (const auto& r : rows) {
        RecordingEngine e;
        ASSERT_EQ(resolve(&e, r.id, r.status, r.result), status_ok);
        EXPECT_TRUE(e.evaluated.empty());
        e.run_all();
        ASSERT_EQ(e.evaluated.size(), 1u);
        EXPECT_EQ(e.evaluated[0], r.script);
    }
}

TEST(EngineEntryPoints, StatusCodes) {
    RecordingEngine e;
    void* handle = nullptr;
    EXPECT_EQ(navigate(nullptr, "x"), status_invalid_argument);
    EXPECT_EQ(last_error_message(), "Cannot cast null pointer to webview instance");
    EXPECT_EQ(native_handle(nullptr, 0, &handle), status_invalid_argument);
    EXPECT_EQ(native_handle(&e, 3, &handle), status_invalid_argument);
    EXPECT_EQ(last_error_message(), "");
    EXPECT_EQ(native_handle(&e, -1, &handle), status_invalid_argument);
    EXPECT_EQ(native_handle(&e, handle_window, &handle), status_invalid_state);
    EXPECT_EQ(native_handle(&e, handle_widget, &handle), status_invalid_state);
    EXPECT_EQ(native_handle(&e, handle_controller, &handle), status_unspecified);
    e.has_window = true;
    EXPECT_EQ(native_handle(&e, handle_window, &handle), status_ok);
    EXPECT_EQ(handle, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(dispatch(&e, nullptr, nullptr), status_invalid_argument);

    std::vector<int> order;
    auto push = [](engine* self, void* arg) {
        auto* list = static_cast<std::vector<int>*>(arg);
        list->push_back(static_cast<int>(list->size()) + (self != nullptr ? 10 : 0));
    };
    ASSERT_EQ(dispatch(&e, push, &order), status_ok);
    ASSERT_EQ(dispatch(&e, push, &order), status_ok);
    EXPECT_TRUE(order.empty());
    e.run_all();
    EXPECT_EQ(order, (std::vector<int>{10, 11}));
}

TEST(EngineEntryPoints, EmptyUrlNavigatesToABlankPage) {
    RecordingEngine e;
    ASSERT_EQ(navigate(&e, ""), status_ok);
    ASSERT_EQ(navigate(&e, "https://app.test/"), status_ok);
    EXPECT_EQ(e.navigated, (std::vector<std::string>{"about:blank", "https://app.test/"}));
}

TEST(EngineBase, DefaultSizeOnlyWhenNobodySized) {
    RecordingEngine quiet;
    quiet.default_size();
    quiet.run_all();
    EXPECT_EQ(quiet.sizes, (std::vector<std::tuple<int, int, int>>{{640, 480, 0}}));
    EXPECT_TRUE(quiet.size_set());

    RecordingEngine sized;
    sized.default_size();
    sized.set_size(800, 600, hint_none);
    sized.mark_size_set();
    sized.run_all();
    EXPECT_EQ(sized.sizes, (std::vector<std::tuple<int, int, int>>{{800, 600, 0}}));
}

TEST(EngineBase, LastWindowClosedQuits) {
    ASSERT_EQ(engine_base::open_window_count(), 0) << "no engine window is open in this program";
    RecordingEngine e;
    e.window_opened();
    e.window_opened();
    e.window_closed(false);
    EXPECT_EQ(e.terminated, 0) << "one window is still open";
    EXPECT_EQ(engine_base::open_window_count(), 1);
    e.window_closed(true);
    EXPECT_EQ(e.terminated, 0) << "skip quit";
    EXPECT_EQ(engine_base::open_window_count(), 0);
    e.window_opened();
    e.window_closed(false);
    EXPECT_EQ(e.terminated, 1);
    e.window_closed(false);
    EXPECT_EQ(e.terminated, 2) << "an already empty count still quits";
    EXPECT_EQ(engine_base::open_window_count(), 0);
}

TEST(EnginePageMessages, KeepsTheLast64) {
    recent_page_messages q;
    for (int i = 0; i < 65; ++i)
        q.push("{\"id\":\"" + std::to_string(i) + "\"}", L"https://p/" + std::to_wstring(i));
    ASSERT_EQ(q.size(), 64u);
    EXPECT_EQ(q.entries().front().text, "{\"id\":\"1\"}");
    EXPECT_EQ(q.entries().back().text, "{\"id\":\"64\"}");
    EXPECT_EQ(q.take_source_of("0"), std::nullopt);
    EXPECT_EQ(q.take_source_of("6"), L"https://p/6");
    EXPECT_EQ(q.take_source_of("6"), std::nullopt) << "taken entries are gone";
    EXPECT_EQ(q.size(), 63u);
    EXPECT_EQ(q.take_source_of("64"), L"https://p/64");
}

} // namespace
} // namespace webview::detail
