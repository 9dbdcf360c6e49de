// The permissions area's plain rules: the PERMCHK/PERMREQ answers and which
// page may read the clipboard without a prompt.
#include <gtest/gtest.h>

#include "pages/permissions/permission_rules.h"

namespace zelkor::permissions {
namespace {

TEST(Permissions, OnlyTheFiveExactNamesAreGranted) {
    const std::string granted = "{\"status\":\"granted\"}";
    const std::string unsupported = "{\"status\":\"unsupported\"}";
    struct Row {
        const char* name;
        bool granted;
    };
    const Row rows[] = {
        {"accessibility", true}, {"screen", true},  {"notifications", true}, {"microphone", true},
        {"camera", true},        {"Camera", false}, {"automation", false},   {"camera ", false},
        {" screen", false},      {"", false},       {"notification", false}, {"clipboard", false},
        {"screen\tx", false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(is_granted_permission(r.name), r.granted) << r.name;
        EXPECT_EQ(permission_reply(r.name), r.granted ? granted : unsupported) << r.name;
    }
}

TEST(Permissions, UrlOrigin) {
    struct Row {
        const char* url;
        std::optional<std::string> origin;
    };
    const Row rows[] = {
        {"https://app.test/index.html", "https://app.test"},
        {"HTTPS://App.Test:443/x?y#z", "https://app.test"},
        {"http://app.test:80", "http://app.test"},
        {"http://app.test:8080/a", "http://app.test:8080"},
        {"https://app.test:80/", "https://app.test:80"},
        {"https://user:pw@app.test/", "https://app.test"},
        {"https://app.test@evil.test/", "https://evil.test"},
        {"https://evil.test\\@app.test/", "https://evil.test"},
        {"http://[::1]:9000/p", "http://[::1]:9000"},
        {"http://[::1]/p", "http://[::1]"},
        {"https://app.test.evil.test/", "https://app.test.evil.test"},
        {"https:///x", std::nullopt},
        {"https://", std::nullopt},
        {"about:blank", std::nullopt},
        {"://app.test/", std::nullopt},
        {"1http://app.test/", std::nullopt},
        {"ht tp://app.test/", std::nullopt},
        {"web+app://app.test/", "web+app://app.test"},
        {"https://app.test:44x/", std::nullopt},
        {"https://app.test:/", "https://app.test"},
        {"https://a:b:443/", std::nullopt},
        {"https://[::1/", std::nullopt},
        {"https://a]b/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(url_origin(r.url), r.origin) << r.url;
}

TEST(Permissions, ClipboardReadOnlyForTheStartPage) {
    struct Row {
        const char* start;
        const char* request;
        bool allowed;
    };
    const Row rows[] = {
        // A web start page: any page of its origin.
        {"https://app.test/", "https://app.test/settings?x#y", true},
        {"https://app.test/", "https://APP.test:443/", true},
        {"https://app.test:8443/", "https://app.test:8443/a", true},
        {"https://app.test/", "http://app.test/", false},
        {"https://app.test/", "https://app.test:8443/", false},
        {"https://app.test/", "https://evil.test/", false},
        {"https://app.test/", "https://app.test.evil.test/", false},
        {"https://app.test/", "https://sub.app.test/", false},
        {"https://app.test/", "https://app.test@evil.test/", false},
        {"https://app.test/", "file:///C:/app/index.html", false},
        {"https://app.test/", "", false},
        {"https://app.test/", "about:blank", false},
        // A file start page: that very file.
        {"file:///C:/My%20App/index.html", "file:///C:/My%20App/index.html", true},
        {"file:///C:/My%20App/index.html", "file:///c:/my%20app/INDEX.html#top", true},
        {"file:///C:/My%20App/index.html", "FILE:///C:/My%20App/index.html?x=1", true},
        {"file:///C:/My%20App/index.html", "file:///C:/My%20App/other.html", false},
        {"file:///C:/My%20App/index.html", "file:///C:/My%20App/index.html.evil", false},
        {"file:///C:/My%20App/index.html", "file://server/C:/My%20App/index.html", false},
        {"file:///C:/My%20App/index.html", "https://app.test/", false},
        {"file:///C:/My%20App/index.html", "", false},
        // No start page known: nothing is allowed.
        {"", "https://app.test/", false},
        {"", "", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(is_start_page_origin(r.start, r.request), r.allowed)
            << r.start << " <- " << r.request;
}

} // namespace
} // namespace zelkor::permissions
