// The COOKIES command's plain side: cutting the fields, what "set" asks the
// cookie manager for, the reply JSON of "get" and the exact match of "delete".
#include <gtest/gtest.h>

#include <limits>

#include "pages/cookies/cookie_text.h"

namespace zelkor::cookies {
namespace {

TEST(Cookies, FieldsAreCutTheOperationRawTheRestUnescaped) {
    struct Row {
        const char* fields;
        CookiesOp op;
        std::vector<std::string> args;
    };
    const Row rows[] = {
        {"get", CookiesOp::get, {}},
        {"get\t", CookiesOp::get, {""}},
        {"get\thttps://a.test/x\\ty", CookiesOp::get, {"https://a.test/x\ty"}},
        {"set\tn\\\\1\tv\\n\t.a.test", CookiesOp::set, {"n\\1", "v\n", ".a.test"}},
        {"delete\tn\t\t/", CookiesOp::remove, {"n", "", "/"}},
        // The operation is compared as sent: no unescaping, no case folding.
        {"g\\et", CookiesOp::unknown, {}},
        {"GET", CookiesOp::unknown, {}},
        {"get ", CookiesOp::unknown, {}},
        {"remove\tn", CookiesOp::unknown, {"n"}},
        {"", CookiesOp::unknown, {}},
    };
    for (const auto& r : rows) {
        const CookiesRequest request = parse_cookies_request(r.fields);
        EXPECT_EQ(request.op(), r.op) << r.fields;
        EXPECT_EQ(request.args, r.args) << r.fields;
    }
    const CookiesRequest short_one = parse_cookies_request("delete\tonly");
    EXPECT_EQ(short_one.field(0), "delete");
    EXPECT_EQ(short_one.field(1), "only");
    EXPECT_EQ(short_one.field(2), "");
    EXPECT_EQ(short_one.field(9), "");
}

TEST(Cookies, SetRequestReadsExpiresFlagsAndSameSite) {
    struct Row {
        const char* fields;
        std::optional<double> expires_seconds;
        bool secure, http_only;
        std::optional<SameSite> same_site;
    };
    const Row rows[] = {
        {"set\tn\tv\td\t/", std::nullopt, false, false, std::nullopt},
        {"set\tn\tv\td\t/\t1893456000123\t1\t1\tlax", 1893456000.123, true, true, SameSite::lax},
        {"set\tn\tv\td\t/\t\t0\t0\tstrict", std::nullopt, false, false, SameSite::strict},
        {"set\tn\tv\td\t/\t2500.5x\ttrue\t1 \tnone", 2.5005, false, false, SameSite::none},
        {"set\tn\tv\td\t/\tsoon\t1\t\tLax", 0.0, true, false, std::nullopt},
        {"set\tn\tv\td\t/\t-1000\t \t1\tSTRICT", -1.0, false, true, std::nullopt},
        {"set\tn\tv\td\t/\t 42e3\t\t\tlax ", 42.0, false, false, std::nullopt},
    };
    for (const auto& r : rows) {
        const SetRequest set = set_request_of(parse_cookies_request(r.fields));
        EXPECT_EQ(set.name, "n") << r.fields;
        EXPECT_EQ(set.value, "v") << r.fields;
        EXPECT_EQ(set.domain, "d") << r.fields;
        EXPECT_EQ(set.path, "/") << r.fields;
        ASSERT_EQ(set.expires_seconds.has_value(), r.expires_seconds.has_value()) << r.fields;
        if (r.expires_seconds) {
            EXPECT_DOUBLE_EQ(*set.expires_seconds, *r.expires_seconds) << r.fields;
        }
        EXPECT_EQ(set.secure, r.secure) << r.fields;
        EXPECT_EQ(set.http_only, r.http_only) << r.fields;
        EXPECT_EQ(set.same_site, r.same_site) << r.fields;
    }
    // Fewer fields than the set takes: the missing ones are empty.
    const SetRequest bare = set_request_of(parse_cookies_request("set\tonly"));
    EXPECT_EQ(bare.name, "only");
    EXPECT_EQ(bare.value, "");
    EXPECT_EQ(bare.path, "");
    EXPECT_FALSE(bare.expires_seconds);
}

TEST(Cookies, ExpiresIsMillisecondsOrNull) {
    struct Row {
        bool session;
        double expires;
        std::optional<long long> ms;
    };
    const double huge = 1e300;
    const Row rows[] = {
        {false, 1893456000.123, 1893456000123},
        {false, 1893456000.9999, 1893456000999},
        {false, 0, 0},
        {false, 0.0004, 0},
        {true, 1893456000, std::nullopt},
        {false, -1, std::nullopt},
        {false, -0.0001, std::nullopt},
        {false, huge, std::nullopt},
        {false, std::numeric_limits<double>::infinity(), std::nullopt},
        {false, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& r : rows) {
        CookieFacts c;
        c.session = r.session;
        c.expires = r.expires;
        EXPECT_EQ(expires_ms(c), r.ms) << r.expires << " session " << r.session;
    }
    // Whole milliseconds sent by the runtime come back unchanged.
    for (long long ms : {1700000000001LL, 1893456000123LL, 4102444799999LL}) {
        CookieFacts c;
        c.session = false;
        c.expires = *set_request_of(parse_cookies_request("set\tn\tv\td\t/\t" + std::to_string(ms)))
                         .expires_seconds;
        EXPECT_EQ(expires_ms(c), ms);
    }
}

TEST(Cookies, GetReplyListsMembersInOrder) {
    CookieFacts session;
    session.name = "sid";
    session.value = "a\"b\\c";
    session.domain = "app.test";
    session.path = "/";
    session.same_site = 1;
    CookieFacts lasting;
    lasting.name = "caf\xc3\xa9";
    lasting.value = "";
    lasting.domain = ".app.test";
    lasting.path = "/x";
    lasting.session = false;
    lasting.expires = 1893456000.5;
    lasting.secure = true;
    lasting.http_only = true;
    lasting.same_site = 2;
    EXPECT_EQ(cookies_reply({session, lasting}),
              "{\"ok\":true,\"cookies\":["
              "{\"name\":\"sid\",\"value\":\"a\\\"b\\\\c\",\"domain\":\"app.test\",\"path\":\"/\","
              "\"expires\":null,\"secure\":false,\"httpOnly\":false,\"sameSite\":\"lax\"},"
              "{\"name\":\"caf\xc3\xa9\",\"value\":\"\",\"domain\":\".app.test\",\"path\":\"/x\","
              "\"expires\":1893456000500,\"secure\":true,\"httpOnly\":true,\"sameSite\":\"strict\"}"
              "]}");
    EXPECT_EQ(cookies_reply({}), "{\"ok\":true,\"cookies\":[]}");

    struct Kind {
        int raw;
        const char* text;
    };
    for (const Kind k :
         {Kind{0, "none"}, Kind{1, "lax"}, Kind{2, "strict"}, Kind{3, "none"}, Kind{-1, "none"}})
        EXPECT_EQ(same_site_text(k.raw), k.text) << k.raw;
}

TEST(Cookies, DeleteMatchesNameDomainAndPathExactly) {
    const DeleteRequest request =
        delete_request_of(parse_cookies_request("delete\tsid\tapp.test\t/"));
    struct Row {
        const char* name;
        const char* domain;
        const char* path;
        bool texts_read;
        bool matches;
    };
    const Row rows[] = {
        {"sid", "app.test", "/", true, true},   {"sid", "App.test", "/", true, false},
        {"sid", ".app.test", "/", true, false}, {"SID", "app.test", "/", true, false},
        {"sid", "app.test", "", true, false},   {"sid", "app.test", "/x", true, false},
        {"sid ", "app.test", "/", true, false}, {"sid", "app.test", "/", false, false},
    };
    for (const auto& r : rows) {
        CookieFacts c;
        c.name = r.name;
        c.domain = r.domain;
        c.path = r.path;
        c.texts_read = r.texts_read;
        EXPECT_EQ(request.matches(c), r.matches) << r.name << " " << r.domain << " " << r.path;
    }
    // Unescaped before matching.
    CookieFacts tabbed;
    tabbed.name = "a\tb";
    tabbed.domain = "d";
    tabbed.path = "/";
    EXPECT_TRUE(delete_request_of(parse_cookies_request("delete\ta\\tb\td\t/")).matches(tabbed));
    EXPECT_EQ(removed_reply(0), "{\"ok\":true,\"removed\":0}");
    EXPECT_EQ(removed_reply(12), "{\"ok\":true,\"removed\":12}");
}

} // namespace
} // namespace zelkor::cookies
