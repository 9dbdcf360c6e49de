// COOKIES through the real launcher against the stand-in's cookie store: what
// set asks the cookie manager for, what get reads back, the exact match of
// delete, and the error answers.
#include <gtest/gtest.h>

#include "app_with_standin.h"

using namespace peer;
using namespace peer::standin;

namespace {

// The reply JSON to "COOKIES <id> <fields>", waited for.
std::optional<std::string> reply(WireLog& lines, const std::string& id) {
    // The space after the id is part of the search text, so a wait for "c1" is not satisfied by
    // the reply to "c10". The same text is then cut off, which leaves the JSON alone.
    const std::string lead = "GOT " + id + " ";
    std::optional<std::string> found;
    // When the wait ends without a match, found stays empty. The caller has to turn that into a
    // failure.
    wait_until([&] {
        const auto got = lines.starting_with(lead);
        if (!got.empty()) found = got.front().substr(lead.size());
        return found.has_value();
    });
    return found;
}

// Keeps one launcher per test and pairs each request with its reply. start() has to come before
// cookies(), because replies are looked up in the wire lines whose collection begins there.
struct App : AppWithStandin {
    App() : AppWithStandin("cookies") {}
    void start(std::map<std::string, std::string> env = {}) {
        // A fatal assertion returns only from the function it stands in. The wrapper makes this
        // start() return too, before it waits for a launcher that did not come up.
        ASSERT_NO_FATAL_FAILURE(
            AppWithStandin::start({.title = L"Cookies test", .size = L"700x500", .env = env}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // Sends COOKIES with a fresh reply id and returns the reply.
    std::string cookies(const std::string& fields) {
        // reply() searches the wire log from its beginning and takes the first match, so a reused
        // id would bring back an older answer. The first request is "c1".
        const std::string id = "c" + std::to_string(++requests_);
        send("COOKIES " + id + " " + fields);
        // A missing reply becomes a text that equals no expected JSON, so the comparison in the
        // test fails and names the request.
        return reply(lines, id).value_or("(no reply to " + fields + ")");
    }

  private:
    int requests_ = 0;
};

// Replies are compared as whole strings, so key order and spacing are part of what is tested.
const std::string kOk = "{\"ok\":true}";

// Builds the JSON one cookie is expected to have in a get reply. Texts are pasted in unescaped, so
// callers pass them already in JSON form. expires goes in without quotes and must be a number or
// null.
std::string cookie(const std::string& name, const std::string& value, const std::string& domain,
                   const std::string& path, const std::string& expires, bool secure, bool http_only,
                   const std::string& same_site) {
    return "{\"name\":\"" + name + "\",\"value\":\"" + value + "\",\"domain\":\"" + domain +
           "\",\"path\":\"" + path + "\",\"expires\":" + expires +
           ",\"secure\":" + (secure ? "true" : "false") +
           ",\"httpOnly\":" + (http_only ? "true" : "false") + ",\"sameSite\":\"" + same_site +
           "\"}";
}

TEST(Cookies, SetThenGetReadsBackWhatWasSet) {
    App a;
    a.start();
    // Taken before the first set, so the call lists below hold only what these three requests
    // caused.
    const std::size_t mark = a.log.size();
    // The tab-separated fields are name, value, domain, path, expires, secure, http-only and
    // same-site. Expires is in milliseconds here: 1893456000123 reaches the manager as
    // 1893456000.123 seconds and reads back as 1893456000123.
    EXPECT_EQ(a.cookies("set\tsid\tabc\tapp.test\t/\t1893456000123\t1\t1\tstrict"), kOk);
    // The value carries a backslash and a t, since a real tab would end the field. The launcher
    // turns the pair into a tab, which get shows as the JSON escape again.
    EXPECT_EQ(a.cookies("set\ttmp\tx\\ty\tapp.test\t/docs\t\t0\t0\tnone"), kOk);
    // Loose spellings on purpose: "true" for secure and an empty http-only both end up as 0, and
    // "Lax" with a capital causes no same-site call.
    EXPECT_EQ(a.cookies("set\tcap\t1\tother.test\t/\t\ttrue\t\tLax"), kOk);

    // What reached the manager: seconds for expires, flags, same-site only
    // for the exact lower-case words.
    a.log.settled_size();
    const auto created = field_texts(a.log.matching({"w1", "CreateCookie"}, mark), 2);
    EXPECT_EQ(created, (std::vector<std::string>{"sid", "tmp", "cap"})) << a.log.text(mark);
    // One call for three cookies: an empty expires field skips the call instead of passing a zero
    // time.
    EXPECT_EQ(field_texts(a.log.matching({"w1", "Cookie.put_Expires"}, mark), 2),
              std::vector<std::string>{"1893456000.123000"})
        << a.log.text(mark);
    // strict arrives as 2 and none as 0. The list has two entries because the third cookie makes
    // no such call.
    EXPECT_EQ(field_texts(a.log.matching({"w1", "Cookie.put_SameSite"}, mark), 2),
              (std::vector<std::string>{"2", "0"}))
        << "Lax is not a same-site word\n"
        << a.log.text(mark);
    // Unlike expires, the flag is written for every one of the three cookies, also when it is off.
    EXPECT_EQ(field_texts(a.log.matching({"w1", "Cookie.put_IsSecure"}, mark), 2),
              (std::vector<std::string>{"1", "0", "0"}));
    EXPECT_EQ(field_texts(a.log.matching({"w1", "Cookie.put_IsHttpOnly"}, mark), 2),
              (std::vector<std::string>{"1", "0", "0"}));
    EXPECT_EQ(field_texts(a.log.matching({"w1", "AddOrUpdateCookie"}, mark), 10),
              (std::vector<std::string>{"added", "added", "added"}))
        << a.log.text(mark);

    const std::string sid =
        cookie("sid", "abc", "app.test", "/", "1893456000123", true, true, "strict");
    const std::string tmp =
        cookie("tmp", "x\\ty", "app.test", "/docs", "null", false, false, "none");
    // The stand-in's default is lax, and "Lax" left it.
    const std::string cap = cookie("cap", "1", "other.test", "/", "null", false, false, "lax");
    // A bare get and a get with an empty URL field both mean all cookies, so the two replies must
    // be the same.
    EXPECT_EQ(a.cookies("get"), "{\"ok\":true,\"cookies\":[" + sid + "," + tmp + "," + cap + "]}");
    EXPECT_EQ(a.cookies("get\t"),
              "{\"ok\":true,\"cookies\":[" + sid + "," + tmp + "," + cap + "]}");
    // A URL is handed to the manager as given (unescaped), which picks the cookies.
    EXPECT_EQ(a.cookies("get\thttps://app.test/docs/a"),
              "{\"ok\":true,\"cookies\":[" + sid + "," + tmp + "]}");
    // Each cookie drops out for its own reason: sid is secure and the URL is plain http, tmp needs
    // the path /docs, and cap belongs to another host. An empty list is still an ok reply.
    EXPECT_EQ(a.cookies("get\thttp://app.test/"), "{\"ok\":true,\"cookies\":[]}");
    EXPECT_TRUE(a.log.wait_for({"w1", "GetCookies", "https://app.test/docs/a"})) << a.log.text();

    // Setting the same name, domain and path again replaces the cookie.
    EXPECT_EQ(a.cookies("set\tsid\tnew\tapp.test\t/"), kOk);
    EXPECT_EQ(a.cookies("get\thttps://other.test/"), "{\"ok\":true,\"cookies\":[" + cap + "]}");
    // The new sid was set without the optional fields, and none of the old ones survive: expires
    // is null, both flags are false and same-site is back at the default. tmp is absent because
    // its path /docs does not cover "/".
    EXPECT_EQ(a.cookies("get\thttps://app.test/"),
              "{\"ok\":true,\"cookies\":[" +
                  cookie("sid", "new", "app.test", "/", "null", false, false, "lax") + "]}");
    a.quit();
}

TEST(Cookies, DeleteRemovesOnlyExactMatches) {
    App a;
    a.start();
    // The three cookies share a name and differ in domain or path, so none replaces another. The
    // values 1 to 3 tell them apart afterwards.
    EXPECT_EQ(a.cookies("set\tsid\t1\tapp.test\t/"), kOk);
    EXPECT_EQ(a.cookies("set\tsid\t2\t.app.test\t/"), kOk);
    EXPECT_EQ(a.cookies("set\tsid\t3\tapp.test\t/x"), kOk);
    // removed is the count as JSON text, pasted into the expected reply without quotes.
    struct Row {
        const char* fields;
        const char* removed;
    };
    // The rows share one store, so their order matters: the same exact delete removes 1 and then
    // 0. Letter case, a trailing dot and a leading dot each make a different cookie, and a missing
    // path does not stand for "/".
    const Row rows[] = {
        {"delete\tsid\tApp.test\t/", "0"},  {"delete\tsid\tapp.test.\t/", "0"},
        {"delete\tSID\tapp.test\t/", "0"},  {"delete\tsid\tapp.test", "0"},
        {"delete\tsid\tapp.test\t/", "1"},  {"delete\tsid\tapp.test\t/", "0"},
        {"delete\tsid\t.app.test\t/", "1"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(a.cookies(r.fields), std::string("{\"ok\":true,\"removed\":") + r.removed + "}")
            << r.fields;
    // Each removal went through DeleteCookie with the cookie the list gave.
    a.log.settled_size();
    // Nine rows run up to here at most twice into a match, so rows that answer 0 must not have
    // reached DeleteCookie at all.
    EXPECT_EQ(a.log.matching({"w1", "DeleteCookie"}).size(), 2u) << a.log.text();
    EXPECT_TRUE(a.log.wait_for({"w1", "DeleteCookie", "sid", ".app.test", "/", "1"}));
    // Only the cookie with path /x is left, since no row named that path.
    EXPECT_EQ(a.cookies("get"),
              "{\"ok\":true,\"cookies\":[" +
                  cookie("sid", "3", "app.test", "/x", "null", false, false, "lax") + "]}");
    a.quit();
}

TEST(Cookies, ErrorsAnswerTheirTexts) {
    App a;
    // The first GetCookies is refused at the call, the second fails when it completes.
    a.start({{"ZELKOR_STANDIN_REFUSE_GET_COOKIES", "1"}, {"ZELKOR_STANDIN_FAIL_GET_COOKIES", "2"}});
    // reply is a std::string because some rows share texts that are built once above the table.
    struct Row {
        const char* fields;
        std::string reply;
    };
    const std::string get_failed = "{\"ok\":false,\"error\":\"GetCookies failed\"}";
    const std::string invalid = "{\"ok\":false,\"error\":\"invalid cookie\"}";
    // Order matters: the first three rows meet the injected failures, and the fourth shows that
    // they are used up. The delete row gives the GetCookies text because a delete reads the cookie
    // list first.
    const Row rows[] = {
        {"get", get_failed},
        {"get\thttps://app.test/", get_failed},
        {"delete\ta\tb\t/", get_failed},
        {"get", "{\"ok\":true,\"cookies\":[]}"},
        // CreateCookie refuses an empty name; AddOrUpdateCookie a cookie without a domain.
        {"set\t\tv\tapp.test\t/", invalid},
        {"set\tn\tv\t\t/", invalid},
        {"set", invalid},
        {"Get", "{\"ok\":false,\"error\":\"bad cookies op\"}"},
        {"", "{\"ok\":false,\"error\":\"bad cookies op\"}"},
        {"remove\tn", "{\"ok\":false,\"error\":\"bad cookies op\"}"},
    };
    // The row with empty fields still sends a space after its id, which is why it gets an error
    // reply while the line further down gets none.
    for (const auto& r : rows)
        EXPECT_EQ(a.cookies(r.fields), r.reply) << r.fields;
    EXPECT_EQ(a.cookies("get"), "{\"ok\":true,\"cookies\":[]}") << "nothing invalid was stored";

    // Without a space after the reply id the line is ignored.
    a.send("COOKIES lone");
    // A missing reply proves nothing while the line may still be unread. The barrier and one more
    // answered get come first, and only then is the absence checked.
    a.reader_barrier("after-lone");
    EXPECT_EQ(a.cookies("get"), "{\"ok\":true,\"cookies\":[]}");
    EXPECT_TRUE(a.lines.starting_with("GOT lone").empty()) << a.lines.text();
    a.quit();
}

TEST(Cookies, OnlyTheMainWebviewsManagerIsUsed) {
    App a;
    a.start();
    a.send("WINOPEN side");
    // The second webview has to exist before the cookie requests, or the empty w2 lists below
    // would hold trivially.
    ASSERT_TRUE(a.log.wait_for({"w2", "Navigate"})) << a.log.text();
    EXPECT_EQ(a.cookies("set\tn\tv\tapp.test\t/"), kOk);
    EXPECT_EQ(a.cookies("delete\tn\tapp.test\t/"), "{\"ok\":true,\"removed\":1}");
    a.log.settled_size();
    // The positive check shows that the call is logged under this name, which gives the empty w2
    // result its meaning.
    EXPECT_FALSE(a.log.matching({"w1", "get_CookieManager"}).empty()) << a.log.text();
    EXPECT_TRUE(a.log.matching({"w2", "get_CookieManager"}).empty()) << a.log.text();
    EXPECT_TRUE(a.log.matching({"w2", "CreateCookie"}).empty()) << a.log.text();
    a.quit();
}

// Without a main webview, or with one too old for a cookie manager.
TEST(CookiesWithoutManager, EveryOperationAnswersNoWebview) {
    const std::string no_webview = "{\"ok\":false,\"error\":\"no webview\"}";
    // "bogus" is no known operation and still gets the no-webview text, so the manager is checked
    // before the operation.
    const char* requests[] = {"get", "set\tn\tv\tapp.test\t/", "delete\tn\tapp.test\t/", "bogus"};
    {
        // The block ends the first launcher's lifetime before the second one is started.
        App old_runtime;
        old_runtime.start({{"ZELKOR_STANDIN_WEBVIEW_VERSION", "1"}});
        for (const char* fields : requests)
            EXPECT_EQ(old_runtime.cookies(fields), no_webview) << fields;
        old_runtime.log.settled_size();
        EXPECT_TRUE(old_runtime.log.matching({"w1", "CreateCookie"}).empty());
        old_runtime.quit();
    }
    // This launcher has no main window and is driven without the App helper, so the ids are made
    // by hand and reply() is called directly.
    LaunchedApp a("cookies-nomain");
    a.start({.title = L"Cookies test", .main_window = false});
    a.collect_wire();
    ASSERT_NO_FATAL_FAILURE(a.wait_started_light());
    int n = 0;
    for (const char* fields : requests) {
        const std::string id = "m" + std::to_string(++n);
        a.send("COOKIES " + id + " " + fields);
        // reply() gives an optional here. An empty one is unequal to any string, so a timeout
        // fails the comparison.
        EXPECT_EQ(reply(a.lines, id), no_webview) << fields;
    }
    a.quit();
}

} // namespace
