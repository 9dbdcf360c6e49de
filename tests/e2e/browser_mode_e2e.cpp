// The real launcher with the stand-in in browser mode: its main window's page is
// a real page in the browser host's Chromium, so the client shim, the page API and
// the page bridge run for real. The test plays the app runtime on the wire and
// reads the page back through the stand-in's control pipe ("probe").
#include "app_with_standin.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

using namespace peer::standin;
using namespace std::chrono_literals;

constexpr char kPageUrl[] = "https://app.test/index.html";

struct BrowserApp : peer::AppWithStandin {
    BrowserApp() : AppWithStandin("browser-app") {}

    void start() {
        const auto port = browser_host_port();
        ASSERT_TRUE(port) << "no browser host (ZELKOR_TEST_BROWSER_HOST)";
        ASSERT_NO_FATAL_FAILURE(
            AppWithStandin::start({.page = peer::widen(kPageUrl),
                                   .title = L"Browser",
                                   .env = {{"ZELKOR_STANDIN_BROWSER", *port}}}));
        ASSERT_TRUE(wait_started().value_or("").starts_with("SYS theme"))
            << launcher->stderr_text();
        ASSERT_TRUE(wait_probe(kShimReady, "true", peer::kPatience)) << log.text();
    }

    // Waits until `script`, run in the page of webview `view`, gives `expected`.
    bool wait_probe(const std::string& script, const std::string& expected, peer::Duration limit,
                    const std::string& view = "w1") {
        return peer::wait_until([&] { return log.probe(view, script) == expected; }, limit);
    }
    std::string out_text(const std::string& view = "w1") {
        return log.probe(view, "document.getElementById('out').textContent").value_or("?");
    }

    // The next CALL of app.info on the wire (the shim's own calls and other events
    // are skipped).
    std::optional<std::string> next_call() {
        const auto end = std::chrono::steady_clock::now() + peer::kPatience;
        while (std::chrono::steady_clock::now() < end) {
            const auto line = wire.read_line(peer::kPatience);
            if (!line) return std::nullopt;
            if (line->starts_with("CALL ") &&
                line->find(R"(\"method\":\"app.info\")") != std::string::npos)
                return line;
        }
        return std::nullopt;
    }
    bool eval(const std::string& script) { return wire.write_line("EVAL " + script); }

    static constexpr char kShimReady[] =
        "document.readyState === 'complete' && typeof window.zelk === 'object' && "
        "!!document.getElementById('out')";
};

// Calls zelk.app.info() in the page; the page writes "ok:" or "err:" and the JSON into #out.
constexpr char kInfoCall[] =
    "zelk.app.info().then(r => { document.getElementById('out').textContent = 'ok:' + "
    "JSON.stringify(r); }, e => { document.getElementById('out').textContent = 'err:' + "
    "JSON.stringify(e); })";

// The call id of a main-window CALL carrying the app.info request and the page origin.
std::string info_call_id(const std::optional<std::string>& call) {
    static const std::regex form(
        R"re(CALL ([0-9a-f]{32}) \["\{\\"method\\":\\"app\.info\\"\}","https://app\.test"\])re");
    std::smatch m;
    return call && std::regex_match(*call, m, form) ? m[1].str() : std::string();
}

// The sequence of a secondary window's CALL carrying the app.info request and the
// page origin; empty when the line has another form.
std::string window_call_sequence(const std::optional<std::string>& call,
                                 const std::string& window) {
    const std::regex form(
        "CALL " + window +
        R"re(:([0-9]+) \["\{\\"method\\":\\"app\.info\\"\}","https://app\.test"\])re");
    std::smatch m;
    return call && std::regex_match(*call, m, form) ? m[1].str() : std::string();
}

constexpr char kOutScript[] = "document.getElementById('out').textContent";

TEST(BrowserMode, PageCallsReachTheRuntimeAndItsAnswersSettleThePromise) {
    BrowserApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());

    ASSERT_TRUE(app.eval(kInfoCall));
    const auto first = app.next_call();
    const std::string id = info_call_id(first);
    ASSERT_FALSE(id.empty()) << first.value_or("no CALL") << "\n" << app.log.text();
    ASSERT_TRUE(app.wire.write_line("RET " + id + R"( 0 {"name":"Browser test","n":[1,2]})"));
    EXPECT_TRUE(app.wait_probe("document.getElementById('out').textContent",
                               R"("ok:{\"name\":\"Browser test\",\"n\":[1,2]}")", peer::kPatience))
        << app.out_text();

    ASSERT_TRUE(app.eval(kInfoCall));
    const auto second = app.next_call();
    const std::string failing = info_call_id(second);
    ASSERT_FALSE(failing.empty()) << second.value_or("no CALL");
    EXPECT_NE(failing, id);
    ASSERT_TRUE(app.wire.write_line("RET " + failing + R"( 3 {"message":"no info"})"));
    EXPECT_TRUE(app.wait_probe("document.getElementById('out').textContent",
                               R"("err:{\"message\":\"no info\"}")", peer::kPatience))
        << app.out_text();
}

TEST(BrowserMode, RuntimeEventsReachPageHandlersAndNewDocumentsKeepTheShim) {
    BrowserApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());

    ASSERT_TRUE(app.eval("window.__mark = 1; zelk.api.on('greeting', d => { "
                         "document.getElementById('out').textContent = 'got:' + "
                         "JSON.stringify(d); })"));
    ASSERT_TRUE(app.eval("window.__emit({event: 'greeting', data: {n: 7}})"));
    EXPECT_TRUE(app.wait_probe("document.getElementById('out').textContent", R"("got:{\"n\":7}")",
                               peer::kPatience))
        << app.out_text();

    // A reload is a new document: the marker is gone, the shim is back and works.
    ASSERT_TRUE(app.eval("location.reload()"));
    ASSERT_TRUE(
        app.wait_probe(std::string("window.__mark === undefined && ") + BrowserApp::kShimReady,
                       "true", peer::kPatience))
        << app.log.text();
    ASSERT_TRUE(app.eval(kInfoCall));
    const std::string id = info_call_id(app.next_call());
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(app.wire.write_line("RET " + id + " 0 \"again\""));
    EXPECT_TRUE(app.wait_probe("document.getElementById('out').textContent", R"("ok:\"again\"")",
                               peer::kPatience))
        << app.out_text();
}

TEST(BrowserMode, NavigationsAreHeldUntilTheLauncherAnswers) {
    BrowserApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());
    const std::size_t mark = app.log.size();

    ASSERT_TRUE(app.eval("location.href = 'https://app.test/second.html'"));
    ASSERT_TRUE(app.wait_probe("document.title + ':' + typeof window.zelk",
                               R"("Second page:object")", peer::kPatience))
        << app.log.text(mark);

    // An https navigation is first cancelled and put to the runtime; unanswered,
    // it is re-issued and that one goes through.
    const auto held = app.log.wait_for(
        {"w1", "held-navigation", "*", "https://app.test/second.html", "0"}, peer::kPatience, mark);
    ASSERT_TRUE(held) << app.log.text(mark);
    // The launcher's NavigationStarting handlers ran and were answered before the
    // new document began loading.
    ASSERT_TRUE(app.log.wait_for({"w1", "raised", "ContentLoading"}, peer::kPatience, mark))
        << app.log.text(mark);
    std::size_t raised_at = 0, held_at = 0, loading_at = 0;
    auto lines_after = app.log.matching({"w1"}, mark);
    for (std::size_t i = 0; i < lines_after.size(); ++i) {
        const auto& l = lines_after[i];
        if (l.size() < 3 || !l[1] || !l[2]) continue;
        if (!raised_at && *l[1] == "raised" && *l[2] == "NavigationStarting") raised_at = i + 1;
        if (!held_at && *l[1] == "held-navigation" && l.size() > 4 && l[4] == "0") held_at = i + 1;
        if (held_at && !loading_at && *l[1] == "raised" && *l[2] == "ContentLoading")
            loading_at = i + 1;
    }
    EXPECT_TRUE(raised_at && held_at && loading_at) << app.log.text(mark);
    EXPECT_LT(raised_at, held_at);
    EXPECT_LT(held_at, loading_at);
    const auto title =
        app.log.wait_for({"w1", "raised", "DocumentTitleChanged"}, peer::kPatience, mark);
    EXPECT_TRUE(title) << "the title change never reached the launcher\n" << app.log.text(mark);
}

TEST(BrowserMode, SecondaryWindowCallsTakeTheBootstrapPathAndAreAnsweredThere) {
    BrowserApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());

    // Two windows whose pages (calls.html) ask for app.info as soon as they load; each
    // page counts its own sequence, so only the window id tells their answers apart.
    std::map<std::string, std::string> views;
    for (const std::string id : {"side", "other"}) {
        const std::size_t mark = app.log.size();
        ASSERT_TRUE(app.wire.write_line("WINOPEN " + id + "\thttps://app.test/calls.html\t" + id));
        const auto created =
            app.log.wait_for({"env", "CreateCoreWebView2Controller"}, peer::kPatience, mark);
        ASSERT_TRUE(created && created->size() > 2 && (*created)[2]) << app.log.text(mark);
        views[id] = *(*created)[2];
    }
    ASSERT_NE(views["side"], views["other"]);

    std::map<std::string, std::string> sequences;
    for (int i = 0; i < 2; ++i) {
        const auto call = app.next_call();
        for (const std::string id : {"side", "other"}) {
            const std::string seq = window_call_sequence(call, id);
            if (!seq.empty()) sequences[id] = seq;
        }
        ASSERT_EQ(sequences.size(), std::size_t(i + 1)) << call.value_or("no CALL") << "\n"
                                                        << app.log.text();
    }
    EXPECT_EQ(sequences["side"], sequences["other"]);

    ASSERT_TRUE(app.wire.write_line("RET other:" + sequences["other"] + R"( 0 {"for":"other"})"));
    ASSERT_TRUE(
        app.wire.write_line("RET side:" + sequences["side"] + R"( 0 {"for":"side","n":[3]})"));
    EXPECT_TRUE(app.wait_probe(kOutScript, R"("ok:{\"for\":\"side\",\"n\":[3]}")", peer::kPatience,
                               views["side"]))
        << app.out_text(views["side"]) << "\n"
        << app.log.text();
    EXPECT_TRUE(
        app.wait_probe(kOutScript, R"("ok:{\"for\":\"other\"}")", peer::kPatience, views["other"]))
        << app.out_text(views["other"]);
    EXPECT_EQ(app.out_text("w1"), R"("")") << "a window's answer reached the main window";

    ASSERT_TRUE(app.wire.write_line(std::string("EVAL@side ") + kInfoCall));
    const auto second = app.next_call();
    const std::string failing = window_call_sequence(second, "side");
    ASSERT_FALSE(failing.empty()) << second.value_or("no CALL");
    EXPECT_NE(failing, sequences["side"]);
    ASSERT_TRUE(app.wire.write_line("RET side:" + failing + R"( 2 {"message":"not here"})"));
    EXPECT_TRUE(app.wait_probe(kOutScript, R"("err:{\"message\":\"not here\"}")", peer::kPatience,
                               views["side"]))
        << app.out_text(views["side"]);
}

TEST(BrowserMode, EveryNewMainWindowDocumentGetsTheShimBeforeItsOwnScripts) {
    BrowserApp app;
    ASSERT_NO_FATAL_FAILURE(app.start());

    // The navigated-to page calls the page API from its own inline script.
    ASSERT_TRUE(app.eval("location.href = 'https://app.test/calls.html'"));
    const auto call = app.next_call();
    const std::string id = info_call_id(call);
    ASSERT_FALSE(id.empty()) << call.value_or("no CALL") << "\n" << app.log.text();
    ASSERT_TRUE(app.wire.write_line("RET " + id + " 0 \"second document\""));
    EXPECT_TRUE(app.wait_probe(kOutScript, R"("ok:\"second document\"")", peer::kPatience))
        << app.out_text();

    // A third document, reached by another navigation, still has a working bridge.
    ASSERT_TRUE(app.eval("location.href = 'https://app.test/index.html'"));
    ASSERT_TRUE(app.wait_probe(std::string("location.pathname === '/index.html' && ") +
                                   BrowserApp::kShimReady,
                               "true", peer::kPatience))
        << app.log.text();
    ASSERT_TRUE(app.eval(kInfoCall));
    const std::string third = info_call_id(app.next_call());
    ASSERT_FALSE(third.empty());
    EXPECT_NE(third, id);
    ASSERT_TRUE(app.wire.write_line("RET " + third + " 4 \"third document\""));
    EXPECT_TRUE(app.wait_probe(kOutScript, R"("err:\"third document\"")", peer::kPatience))
        << app.out_text();
}

} // namespace
