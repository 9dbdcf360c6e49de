// Navigation questions and page lifecycle events through the real launcher:
// the stand-in raises navigation events on the main and a secondary webview,
// the test answers NAVQ over the wire and reads back what the launcher did to
// each browser (cancel, Navigate, Reload) and which NAV events it sent.
#include <gtest/gtest.h>

#include "app_with_standin.h"

using namespace peer;
using namespace peer::standin;

namespace {

// The request id of the question "NAVQ <id> <window>\t<url>\t<frame>".
std::string question_id(WireLog& lines, const std::string& window, const std::string& url,
                        const std::string& frame = "main") {
    const std::string tail = " " + window + "\t" + url + "\t" + frame;
    std::string id;
    wait_until([&] {
        for (const auto& l : lines.starting_with("NAVQ "))
            if (l.size() > 5 + tail.size() && l.ends_with(tail))
                id = l.substr(5, l.size() - 5 - tail.size());
        return !id.empty();
    });
    return id;
}

std::string nav(const std::string& window, const std::string& kind, const std::string& url,
                const std::string& error = "") {
    std::string line =
        "NAV {\"window\":\"" + window + "\",\"kind\":\"" + kind + "\",\"url\":\"" + url + "\"";
    if (!error.empty()) line += ",\"error\":\"" + error + "\"";
    return line + "}";
}

struct App : AppWithStandin {
    App() : AppWithStandin("navigation") {}

    void start() {
        ASSERT_NO_FATAL_FAILURE(
            AppWithStandin::start({.title = L"Navigation test", .size = L"700x500"}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    void inject(const std::vector<std::string>& fields) { ASSERT_TRUE(control.inject(fields)); }

    // Raises NavigationStarting and returns whether the launcher cancelled it.
    std::optional<bool> start_nav(const std::string& w, const std::string& id,
                                  const std::string& url, const std::string& kind = "2") {
        const std::size_t from = log.size();
        if (!control.inject({w, "navigation-starting", id, url, "1", "0", kind})) return {};
        const auto raised = log.wait_for({w, "raised", "NavigationStarting"}, kPatience, from);
        if (!raised || raised->size() < 5 || !(*raised)[4]) return {};
        return *(*raised)[4] == "cancel=1";
    }
    void raise(const std::vector<std::string>& fields, const std::string& event) {
        const std::size_t from = log.size();
        inject(fields);
        ASSERT_TRUE(log.wait_for({fields[0], "raised", event}, kPatience, from)) << log.text();
    }
    std::size_t navigations(const std::string& w, const std::string& url) {
        return log.matching({w, "Navigate", url}).size();
    }
};

TEST(Navigation, QuestionsAnswersAndSilence) {
    App a;
    a.start();

    // Allowed: cancelled, asked, re-issued, and the re-issue passes unasked.
    EXPECT_EQ(a.start_nav("w1", "11", "https://a.test/"), true) << a.log.text();
    const std::string allow_id = question_id(a.lines, "main", "https://a.test/");
    ASSERT_FALSE(allow_id.empty()) << a.lines.text();
    a.raise({"w1", "navigation-completed", "11", "0", "14"}, "NavigationCompleted");
    a.send("NAVR " + allow_id + " allow");
    ASSERT_TRUE(a.log.wait_for({"w1", "Navigate", "https://a.test/"})) << a.log.text();
    EXPECT_EQ(a.start_nav("w1", "12", "https://a.test/"), false) << a.log.text();
    EXPECT_TRUE(a.lines.wait_for(nav("main", "start", "https://a.test/"))) << a.lines.text();

    // Denied, then a late second answer for the same id: nothing is re-issued.
    // The launcher's thread is held from the question on until the answers are
    // queued for it, so they reach it before 400 ms of silence could count as allow.
    a.inject({"standin", "hold", "deny"});
    EXPECT_EQ(a.start_nav("w1", "21", "https://deny.test/"), true);
    ASSERT_TRUE(a.log.wait_for({"standin", "held", "deny"})) << a.log.text();
    const std::string deny_id = question_id(a.lines, "main", "https://deny.test/");
    ASSERT_FALSE(deny_id.empty()) << a.lines.text();
    a.send("NAVR " + deny_id + " deny");
    a.send("NAVR " + deny_id + " allow");
    a.send("NAVR n999 allow");
    a.send("NAVR " + deny_id);
    a.reader_barrier("after-deny");
    a.inject({"standin", "release", "deny"});
    a.raise({"w1", "navigation-completed", "21", "0", "14"}, "NavigationCompleted");

    // Silence allows; the cancelled navigation never completes, so the
    // fallback re-issues it.
    EXPECT_EQ(a.start_nav("w1", "31", "https://quiet.test/"), true);
    ASSERT_FALSE(question_id(a.lines, "main", "https://quiet.test/").empty()) << a.lines.text();
    ASSERT_TRUE(a.log.wait_for({"w1", "Navigate", "https://quiet.test/"})) << a.log.text();

    // Every earlier NAVR has been handled once a later one has taken effect.
    EXPECT_EQ(a.start_nav("w1", "41", "http://later.test/"), true);
    const std::string later_id = question_id(a.lines, "main", "http://later.test/");
    a.raise({"w1", "navigation-completed", "41", "0", "14"}, "NavigationCompleted");
    a.send("NAVR " + later_id + " yes");
    ASSERT_TRUE(a.log.wait_for({"w1", "Navigate", "http://later.test/"})) << a.log.text();
    EXPECT_EQ(a.navigations("w1", "https://deny.test/"), 0u) << a.log.text();
    EXPECT_TRUE(a.lines.containing("deny.test\",").empty()) << a.lines.text();
    EXPECT_TRUE(a.lines.containing("\"fail\"").empty()) << "cancelled loads are not reported";

    // Back/forward and non-web schemes are never asked; data: is not reported.
    EXPECT_EQ(a.start_nav("w1", "51", "https://back.test/", "1"), false);
    EXPECT_EQ(a.start_nav("w1", "52", "file:///C:/app/index.html"), false);
    EXPECT_EQ(a.start_nav("w1", "53", "about:blank"), false);
    EXPECT_EQ(a.start_nav("w1", "54", "data:text/html,x"), false);
    for (const char* url : {"https://back.test/", "file:///C:/app/index.html", "about:blank"})
        EXPECT_TRUE(a.lines.wait_for(nav("main", "start", url))) << url << "\n" << a.lines.text();
    EXPECT_TRUE(a.lines.containing("data:").empty()) << a.lines.text();
    EXPECT_TRUE(a.lines.containing("back.test/\t").empty()) << "back/forward was asked about";
    a.quit();
}

TEST(Navigation, LifecycleEventsAndReload) {
    App a;
    a.start();
    const std::string page = "file:///C:/app/index.html";
    EXPECT_EQ(a.start_nav("w1", "61", page), false);
    a.raise({"w1", "navigation-completed", "61", "1"}, "NavigationCompleted");
    a.raise({"w1", "content-loading", "62"}, "ContentLoading");
    a.raise({"w1", "navigation-completed", "63", "0", "12"}, "NavigationCompleted");
    a.raise({"w1", "navigation-completed", "64", "0", "7"}, "NavigationCompleted");
    a.raise({"w1", "navigation-completed", "65", "0", "99"}, "NavigationCompleted");
    a.raise({"w1", "process-failed", "1"}, "ProcessFailed");
    for (const auto& line :
         {nav("main", "finish", page), nav("main", "commit", page),
          nav("main", "fail", page, "cannot connect"), nav("main", "fail", page, "timeout"),
          nav("main", "fail", page, "web error 99"), nav("main", "crash", page)})
        EXPECT_TRUE(a.lines.wait_for(line)) << line << "\n" << a.lines.text();

    // RELOAD reloads the main page; an http reload is asked about and comes
    // back as a Reload.
    a.send("RELOAD");
    ASSERT_TRUE(a.log.wait_for({"w1", "Reload"})) << a.log.text();
    EXPECT_EQ(a.start_nav("w1", "71", "https://r.test/", "0"), true);
    const std::string id = question_id(a.lines, "main", "https://r.test/");
    a.raise({"w1", "navigation-completed", "71", "0", "14"}, "NavigationCompleted");
    const std::size_t reloads = a.log.matching({"w1", "Reload"}).size();
    a.send("NAVR " + id + " allow");
    EXPECT_TRUE(wait_until([&] {
        return a.log.matching({"w1", "Reload"}).size() > reloads;
    })) << a.log.text();
    EXPECT_EQ(a.navigations("w1", "https://r.test/"), 0u);
    a.quit();
}

TEST(Navigation, SecondaryWindowAsksWithItsOwnId) {
    App a;
    a.start();
    a.send("WINOPEN s1");
    ASSERT_TRUE(a.log.wait_for({"w2", "Navigate"})) << a.log.text();
    EXPECT_EQ(a.start_nav("w2", "81", "https://s.test/"), true) << a.log.text();
    const std::string id = question_id(a.lines, "s1", "https://s.test/");
    ASSERT_FALSE(id.empty()) << a.lines.text();
    a.raise({"w2", "navigation-completed", "81", "0", "14"}, "NavigationCompleted");
    a.send("NAVR " + id + " allow");
    ASSERT_TRUE(a.log.wait_for({"w2", "Navigate", "https://s.test/"})) << a.log.text();
    EXPECT_EQ(a.navigations("w1", "https://s.test/"), 0u);
    a.raise({"w2", "process-failed", "1"}, "ProcessFailed");
    EXPECT_TRUE(wait_until([&] {
        return !a.lines.containing("NAV {\"window\":\"s1\",\"kind\":\"crash\"").empty();
    })) << a.lines.text();

    // Closing the window drops its subscriptions with it.
    a.send("WINCLOSE s1");
    ASSERT_TRUE(a.lines.wait_for("WINCLOSED s1")) << a.lines.text();
    EXPECT_TRUE(a.log.wait_for({"w2", "remove_NavigationStarting", "*", "1"})) << a.log.text();
    a.quit();
}

} // namespace
