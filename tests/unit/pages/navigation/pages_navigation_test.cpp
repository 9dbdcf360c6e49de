#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pages/navigation/navigation_policy.h"

namespace zelkor::pages {
namespace {

// Records every effect; timers fire only when a test says so.
struct FakeEffects final : NavEffects {
    std::uint64_t clock = 1000;
    TimerId next_timer = 0;
    std::map<TimerId, unsigned> timers; // live timer -> its delay
    std::vector<std::string> lines, opened, issued;
    std::vector<std::string> windows_with_webview{"main", "w1"};

    std::uint64_t now_ms() override { return clock; }
    TimerId start_timer(unsigned ms) override {
        timers[++next_timer] = ms;
        return next_timer;
    }
    void kill_timer(TimerId id) override { timers.erase(id); }
    void send(const std::string& line) override { lines.push_back(line); }
    void open_external(const std::string& url) override { opened.push_back(url); }
    bool has_webview(const std::string& window) override {
        for (const auto& w : windows_with_webview)
            if (w == window) return true;
        return false;
    }
    void reissue(const std::string& window, const std::string& url, bool reload) override {
        issued.push_back(window + (reload ? " reload " : " navigate ") + url);
    }

    // Fires the one live timer of the given delay, as the platform does.
    void fire(NavPolicy& policy, unsigned ms) {
        TimerId found = 0;
        for (const auto& [id, delay] : timers)
            if (delay == ms) {
                ASSERT_EQ(found, 0u) << "more than one timer of " << ms << " ms";
                found = id;
            }
        ASSERT_NE(found, 0u) << "no timer of " << ms << " ms";
        timers.erase(found);
        policy.on_timer(found);
    }
};

TEST(PagesNavigationText, NavEventLines) {
    struct Row {
        std::string window, kind, url;
        std::optional<std::string> error, expected;
    };
    const std::vector<Row> rows = {
        {"main",
         "finish",
         "https://a.test/",
         {},
         R"(NAV {"window":"main","kind":"finish","url":"https://a.test/"})"},
        {"w1", "fail", "", "timeout",
         R"(NAV {"window":"w1","kind":"fail","url":"","error":"timeout"})"},
        {"main",
         "start",
         "about:blank",
         {},
         R"(NAV {"window":"main","kind":"start","url":"about:blank"})"},
        {"main",
         "commit",
         "file:///C:/a%20b/\"q\".html",
         {},
         R"(NAV {"window":"main","kind":"commit","url":"file:///C:/a%20b/\"q\".html"})"},
        {"main",
         "start",
         "http://x/",
         {},
         R"(NAV {"window":"main","kind":"start","url":"http://x/"})"},
        {"main", "start", "data:text/html,hi", {}, std::nullopt},
        {"main", "start", "blob:https://a/1", {}, std::nullopt},
        {"main", "start", "about:blankx", {}, std::nullopt},
        {"main", "start", "zelkor://app/", {}, std::nullopt},
        {"main", "start", "HTTPS://a/", {}, std::nullopt},
    };
    for (const auto& r : rows) {
        std::optional<std::string_view> error;
        if (r.error) error = *r.error;
        EXPECT_EQ(nav_event_line(r.window, r.kind, r.url, error), r.expected) << r.url;
    }
}

TEST(PagesNavigationText, WebErrorTexts) {
    const std::vector<std::pair<int, std::optional<std::string>>> rows = {
        {0, "web error 0"},
        {1, "certificate error"},
        {5, "certificate error"},
        {6, "web error 6"},
        {7, "timeout"},
        {8, "invalid server response"},
        {9, std::nullopt},
        {10, "connection reset"},
        {11, "internet disconnected"},
        {12, "cannot connect"},
        {13, "host name not resolved"},
        {14, std::nullopt},
        {15, "web error 15"},
        {-3, "web error -3"},
    };
    for (const auto& [status, text] : rows)
        EXPECT_EQ(web_error_text(status), text) << status;
}

TEST(PagesNavigationText, DecisionsAndExternalUrls) {
    EXPECT_EQ(parse_decision("deny"), NavDecision::deny);
    EXPECT_EQ(parse_decision("external"), NavDecision::external);
    for (const char* allow : {"allow", "", "Deny", "deny ", "externals", "yes"})
        EXPECT_EQ(parse_decision(allow), NavDecision::allow) << allow;

    const std::vector<std::pair<std::string, bool>> urls = {
        {"https://a.test/x?y=1", true},
        {"mailto:a@b.test", true},
        {"ms-settings:display", true},
        {"x.y+z-w:1", true},
        {"file:///C:/x.exe", false},
        {"FILE:///C:/x.exe", false},
        {"C:\\Windows\\x.exe", false},
        {"calc.exe", false},
        {"", false},
        {"1http://a", false},
        {"ht tp://a", false},
        {"https://a/ b", false},
        {"https://a/\nb", false},
        {":x", false},
        {"a_b:x", false},
    };
    for (const auto& [url, safe] : urls)
        EXPECT_EQ(safe_external_url(url), safe) << url;
}

struct PagesNavigationPolicy : ::testing::Test {
    FakeEffects fx;
    NavPolicy policy{fx};
};

TEST_F(PagesNavigationPolicy, WebNavigationIsAskedThenAllowedAndPassesOnce) {
    EXPECT_TRUE(policy.on_starting("main", "https://a.test/", 7, NavKind::new_document));
    ASSERT_EQ(fx.lines, (std::vector<std::string>{"NAVQ n1 main\thttps://a.test/\tmain"}));

    // The cancelled navigation has not completed yet: the re-issue waits for it.
    policy.answer("n1", "allow");
    EXPECT_TRUE(fx.issued.empty());
    EXPECT_EQ(fx.timers.count(1), 0u) << "reply timer must be killed";
    policy.on_completed("main", 7, false, 14, "");
    ASSERT_EQ(fx.issued, (std::vector<std::string>{"main navigate https://a.test/"}));
    EXPECT_EQ(fx.lines.size(), 1u) << "a cancelled load is not reported";

    fx.clock += kTokenLifetimeMs;
    EXPECT_FALSE(policy.on_starting("main", "https://a.test/", 8, NavKind::new_document));
    EXPECT_EQ(fx.lines.back(), R"(NAV {"window":"main","kind":"start","url":"https://a.test/"})");

    // The token is spent: the same URL is asked about again.
    EXPECT_TRUE(policy.on_starting("main", "https://a.test/", 9, NavKind::new_document));
    EXPECT_EQ(fx.lines.back(), "NAVQ n2 main\thttps://a.test/\tmain");
}

TEST_F(PagesNavigationPolicy, TokenDoesNotCoverAnotherUrlOrALateStart) {
    struct Row {
        std::string second_url;
        std::uint64_t delay;
    };
    for (const Row& r :
         {Row{"https://other.test/", 0}, Row{"https://a.test/", kTokenLifetimeMs + 1}}) {
        FakeEffects effects;
        NavPolicy p{effects};
        ASSERT_TRUE(p.on_starting("w1", "https://a.test/", 1, NavKind::new_document));
        p.on_completed("w1", 1, false, 14, "");
        p.answer("n1", "go");
        ASSERT_EQ(effects.issued.size(), 1u);
        effects.clock += r.delay;
        EXPECT_TRUE(p.on_starting("w1", r.second_url, 2, NavKind::new_document)) << r.second_url;
        EXPECT_EQ(effects.lines.back(), "NAVQ n2 w1\t" + r.second_url + "\tmain");
    }
}

TEST_F(PagesNavigationPolicy, DenyExternalAndSilence) {
    ASSERT_TRUE(policy.on_starting("main", "https://deny.test/", 1, NavKind::new_document));
    policy.answer("n1", "deny");
    ASSERT_TRUE(policy.on_starting("main", "https://ext.test/", 2, NavKind::new_document));
    policy.answer("n2", "external");
    EXPECT_TRUE(fx.issued.empty());
    EXPECT_EQ(fx.opened, (std::vector<std::string>{"https://ext.test/"}));
    EXPECT_TRUE(fx.timers.empty());

    ASSERT_TRUE(policy.on_starting("main", "https://quiet.test/", 3, NavKind::new_document));
    policy.on_completed("main", 3, false, 14, "");
    fx.fire(policy, kReplyWaitMs);
    EXPECT_EQ(fx.issued, (std::vector<std::string>{"main navigate https://quiet.test/"}));
    // A late answer and an unknown id change nothing.
    policy.answer("n3", "deny");
    policy.answer("n99", "allow");
    EXPECT_EQ(fx.issued.size(), 1u);
    EXPECT_EQ(policy.pending_questions(), 0u);
    for (const auto& line : fx.lines)
        EXPECT_EQ(line.rfind("NAV ", 0), std::string::npos) << line;
}

TEST_F(PagesNavigationPolicy, NavigationsThatAreNeverAsked) {
    struct Row {
        std::string url;
        NavKind kind;
        bool reported;
    };
    const std::vector<Row> rows = {
        {"https://a.test/", NavKind::back_or_forward, true},
        {"http://a.test/", NavKind::back_or_forward, true},
        {"file:///C:/app/index.html", NavKind::new_document, true},
        {"about:blank", NavKind::new_document, true},
        {"data:text/html,x", NavKind::new_document, false},
        {"zelkor://app/", NavKind::reload, false},
    };
    for (const auto& r : rows) {
        fx.lines.clear();
        EXPECT_FALSE(policy.on_starting("main", r.url, 1, r.kind)) << r.url;
        EXPECT_EQ(fx.lines.size(), r.reported ? 1u : 0u) << r.url;
    }
    EXPECT_EQ(policy.pending_questions(), 0u);
}

TEST_F(PagesNavigationPolicy, ReloadIsReissuedAsReload) {
    ASSERT_TRUE(policy.on_starting("w1", "https://a.test/", 4, NavKind::reload));
    policy.answer("n1", "allow");
    fx.fire(policy, kFallbackMs); // the cancelled reload never completes
    EXPECT_EQ(fx.issued, (std::vector<std::string>{"w1 reload https://a.test/"}));
}

TEST_F(PagesNavigationPolicy, AllowAfterCompletionReissuesAtOnce) {
    ASSERT_TRUE(policy.on_starting("main", "https://a.test/", 4, NavKind::new_document));
    policy.on_completed("main", 4, false, 14, "");
    policy.answer("n1", "allow");
    EXPECT_EQ(fx.issued, (std::vector<std::string>{"main navigate https://a.test/"}));
}

TEST_F(PagesNavigationPolicy, WatchdogRetriesThreeTimesWhileNothingStarts) {
    ASSERT_TRUE(policy.on_starting("main", "https://a.test/", 1, NavKind::new_document));
    policy.on_completed("main", 1, false, 14, "");
    policy.answer("n1", "allow");
    for (int i = 0; i < 3; ++i)
        fx.fire(policy, kWatchdogMs);
    fx.fire(policy, kWatchdogMs); // the last one re-issues no more
    EXPECT_EQ(fx.issued.size(), 4u);
    EXPECT_TRUE(fx.timers.empty());
}

TEST_F(PagesNavigationPolicy, WatchdogStandsDownWhenTheNavigationStarts) {
    ASSERT_TRUE(policy.on_starting("main", "https://a.test/", 1, NavKind::new_document));
    policy.on_completed("main", 1, false, 14, "");
    policy.answer("n1", "allow");
    EXPECT_FALSE(policy.on_starting("main", "https://a.test/", 2, NavKind::new_document));
    fx.fire(policy, kWatchdogMs);
    EXPECT_EQ(fx.issued.size(), 1u);
}

TEST_F(PagesNavigationPolicy, ClosedWindowIsNotReissuedAndItsTimersGo) {
    fx.windows_with_webview = {"main"};
    ASSERT_TRUE(policy.on_starting("w9", "https://a.test/", 1, NavKind::new_document));
    policy.answer("n1", "allow");
    policy.forget_window("w9");
    EXPECT_TRUE(fx.timers.empty()) << "fallback timer must be killed";
    EXPECT_EQ(policy.live_timers(), 0u);
    EXPECT_TRUE(fx.issued.empty());

    fx.windows_with_webview = {"w2"};
    ASSERT_TRUE(policy.on_starting("w2", "https://b.test/", 2, NavKind::new_document));
    policy.on_completed("w2", 2, false, 14, "");
    policy.answer("n2", "allow");
    ASSERT_EQ(fx.timers.size(), 1u); // the watchdog
    policy.forget_window("w2");
    EXPECT_TRUE(fx.timers.empty());
    EXPECT_EQ(policy.live_timers(), 0u);
}

TEST_F(PagesNavigationPolicy, ExternalSchemeQuestion) {
    policy.on_external_scheme("w1", "mailto:a@b.test");
    EXPECT_EQ(fx.lines.back(), "NAVQ n1 w1\tmailto:a@b.test\t");
    policy.answer("n1", "allow");
    policy.on_external_scheme("w1", "mailto:c@d.test");
    fx.fire(policy, kReplyWaitMs); // silence drops it
    policy.on_external_scheme("w1", "mailto:e@f.test");
    policy.answer("n3", "external");
    policy.on_external_scheme("w1", "file:///C:/Windows/x.exe");
    policy.answer("n4", "external");
    EXPECT_EQ(fx.opened, (std::vector<std::string>{"mailto:e@f.test"}));
    EXPECT_TRUE(fx.issued.empty());
}

TEST_F(PagesNavigationPolicy, LifecycleEvents) {
    policy.on_content_loading("w1", "https://a.test/");
    policy.on_completed("w1", 5, true, 0, "https://a.test/done");
    policy.on_process_failed("main", "");
    policy.on_completed("w1", 6, false, 9, "");
    policy.on_completed("w1", 6, false, 12, ""); // no current URL yet
    policy.on_starting("w1", "file:///C:/x.html", 7, NavKind::new_document);
    policy.on_completed("w1", 7, false, 42, "");
    policy.on_content_loading("w1", "data:text/html,x");
    const std::vector<std::string> expected = {
        R"(NAV {"window":"w1","kind":"commit","url":"https://a.test/"})",
        R"(NAV {"window":"w1","kind":"finish","url":"https://a.test/done"})",
        R"(NAV {"window":"main","kind":"crash","url":""})",
        R"(NAV {"window":"w1","kind":"fail","url":"","error":"cannot connect"})",
        R"(NAV {"window":"w1","kind":"start","url":"file:///C:/x.html"})",
        R"(NAV {"window":"w1","kind":"fail","url":"file:///C:/x.html","error":"web error 42"})",
    };
    EXPECT_EQ(fx.lines, expected);
}

} // namespace
} // namespace zelkor::pages
