// Permissions through the real launcher: the PERMCHK/PERMREQ answers, and how
// the main webview answers a page's permission request (the stand-in raises
// it and reports the state the handlers left), for a web and a file start page.
#include <gtest/gtest.h>

#include "app_with_standin.h"

using namespace peer;
using namespace peer::standin;

namespace {

// Kinds are kept as text because they go into the injected line as a field of their own.
constexpr const char* kClipboardRead = "6";
constexpr const char* kMicrophone = "1";
constexpr const char* kCamera = "2";

// Starts the launcher on a given start page and turns one raised permission request into a short
// string, so that a table row can state the whole expected outcome. Failures along the way come
// back as text too and show up as a mismatch in the caller's comparison.
struct App : AppWithStandin {
    App() : AppWithStandin("permissions") {}
    void start(const std::wstring& page) {
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.page = page, .title = L"Permissions test", .size = L"700x500"}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // Raises PermissionRequested on `view`; "<handler count> state=<state>" as
    // the stand-in reports it, or what was missing.
    std::string request(const std::string& view, const std::string& kind, const std::string& uri) {
        // Marked before the request is injected: earlier cases leave the same kind of record in
        // the log, and without the mark the wait could return one of theirs.
        const std::size_t from = log.size();
        std::vector<std::string> line{view, "permission", kind};
        if (!uri.empty()) line.push_back(uri);
        if (!control.inject(line)) return "(not injected)";
        const auto raised = log.wait_for({view, "raised", "PermissionRequested"}, kPatience, from);
        // Fields 3 and 4 are read below, so a shorter record counts as not raised.
        if (!raised || raised->size() < 5) return "(not raised)\n" + log.text(from);
        return text_of((*raised)[3]) + " " + text_of((*raised)[4]);
    }
};

struct Case {
    const char* kind;
    const char* uri; // empty: the page's own source
    const char* outcome;
};

// The cases run in order against one running launcher. A mismatch doesn't stop the ones after it,
// so an outcome must not depend on the case before.
void check_cases(App& a, const std::string& view, std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(a.request(view, c.kind, c.uri), c.outcome)
            << view << " " << c.kind << " " << c.uri;
}

TEST(Permissions, ChecksAndRequestsAnswerWithoutAsking) {
    LaunchedApp a("permissions-wire");
    a.start({.title = L"Permissions test", .main_window = false});
    a.collect_wire();
    ASSERT_NO_FATAL_FAILURE(a.wait_started_light());
    struct Row {
        const char* name;
        bool granted;
    };
    // Names must match exactly: a capital letter, a trailing space or a longer name gives
    // "unsupported". The empty name still gets an answer, because its line keeps the space after
    // the id.
    const Row rows[] = {
        {"accessibility", true},
        {"screen", true},
        {"notifications", true},
        {"microphone", true},
        {"camera", true},
        {"automation", false},
        {"Camera", false},
        {"camera ", false},
        {"screen recording", false},
        {"", false},
    };
    // Counts on across both keywords, so PERMCHK uses p1 to p10 and PERMREQ p11 to p20. With
    // repeated ids, a PERMREQ wait could be met by the earlier PERMCHK answer.
    int n = 0;
    for (const char* keyword : {"PERMCHK", "PERMREQ"}) {
        for (const auto& r : rows) {
            const std::string id = "p" + std::to_string(++n);
            a.send(std::string(keyword) + " " + id + " " + r.name);
            const std::string want = std::string("GOT ") + id + " {\"status\":\"" +
                                     (r.granted ? "granted" : "unsupported") + "\"}";
            EXPECT_TRUE(a.lines.wait_for(want)) << want << "\n" << a.lines.text();
        }
    }
    // Without a space after the reply id the line is ignored.
    a.send("PERMCHK lone");
    a.send("PERMREQ lone");
    a.reader_barrier("after-lone");
    // A request that is answered, sent after the two ignored ones. Once its answer is in, a
    // missing "GOT lone" means more than that it hasn't arrived yet.
    a.send("PERMCHK last camera");
    EXPECT_TRUE(a.lines.wait_for("GOT last {\"status\":\"granted\"}")) << a.lines.text();
    EXPECT_TRUE(a.lines.starting_with("GOT lone").empty()) << a.lines.text();
    a.quit();
}

TEST(Permissions, WebStartPageReadsTheClipboardOnlyFromItsOrigin) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start(L"https://app.test/index.html"));
    check_cases(a, "w1",
                {
                    {kClipboardRead, "", "1 state=1"},
                    {kClipboardRead, "https://app.test/settings?tab=2", "1 state=1"},
                    {kClipboardRead, "https://APP.test:443/", "1 state=1"},
                    {kClipboardRead, "https://evil.test/", "1 state=0"},
                    {kClipboardRead, "http://app.test/", "1 state=0"},
                    {kClipboardRead, "https://app.test:8443/", "1 state=0"},
                    {kClipboardRead, "https://app.test.evil.test/", "1 state=0"},
                    {kClipboardRead, "https://app.test@evil.test/", "1 state=0"},
                    {kClipboardRead, "file:///C:/app/index.html", "1 state=0"},
                    {kMicrophone, "https://app.test/", "1 state=0"},
                    {kCamera, "https://app.test/", "1 state=0"},
                    {"4", "https://app.test/", "1 state=0"},
                    {"0", "https://app.test/", "1 state=0"},
                });
    a.quit();
}

TEST(Permissions, FileStartPageReadsTheClipboardOnlyFromItself) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start(L"C:\\My App\\index.html"));
    // For a file page the file itself has to match, not just its folder: other.html beside it is
    // refused. The accepted URL spells the space as %20 and carries a fragment, and neither counts
    // as a difference.
    check_cases(a, "w1",
                {
                    {kClipboardRead, "", "1 state=1"},
                    {kClipboardRead, "file:///C:/My%20App/index.html#top", "1 state=1"},
                    {kClipboardRead, "file:///C:/My%20App/other.html", "1 state=0"},
                    {kClipboardRead, "file:///C:/Users/u/Downloads/page.html", "1 state=0"},
                    {kClipboardRead, "file://server/share/index.html", "1 state=0"},
                    {kClipboardRead, "https://app.test/", "1 state=0"},
                    {kMicrophone, "file:///C:/My%20App/index.html", "1 state=0"},
                });
    a.quit();
}

TEST(Permissions, SecondaryWindowsRegisterNoHandler) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start(L"https://app.test/"));
    a.send("WINOPEN side\thttps://app.test/side.html");
    // The second view has to exist and be navigating before requests can be raised on it.
    ASSERT_TRUE(a.log.wait_for({"w2", "Navigate"})) << a.log.text();
    // WebView2 asks the user there, whatever the page.
    check_cases(a, "w2",
                {
                    {kClipboardRead, "https://app.test/", "0 state=0"},
                    {kClipboardRead, "", "0 state=0"},
                    {kMicrophone, "https://app.test/", "0 state=0"},
                });
    a.log.settled_size();
    // Exactly one: opening the second window must not add another handler to the main view.
    EXPECT_EQ(a.log.matching({"w1", "add_PermissionRequested"}).size(), 1u) << a.log.text();
    EXPECT_TRUE(a.log.matching({"w2", "add_PermissionRequested"}).empty()) << a.log.text();
    // The main window still answers.
    EXPECT_EQ(a.request("w1", kClipboardRead, "https://app.test/"), "1 state=1");
    a.quit();
}

} // namespace
