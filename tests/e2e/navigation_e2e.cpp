// Navigation questions and page lifecycle events through the real launcher:
// the stand-in raises navigation events on the main and a secondary webview,
// the test answers NAVQ over the wire and reads back what the launcher did to
// each browser (cancel, Navigate, Reload) and which NAV events it sent.
#include <gtest/gtest.h>

#include "app_with_standin.h"
#include "url_recorder.h"

#include <shellapi.h>

#include <algorithm>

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

// What the shell opens, made observable beyond http(s) for the test's run: a URI
// scheme of our own and a document type, both opened by winebrowser, and
// winebrowser's mail programs pointed at the URL recorder (it gives mailto: to
// "Mailers", not to "Browsers"). Wine 8 reads shell associations from HKLM only.
class ShellTargets {
  public:
    static constexpr wchar_t kScheme[] = L"zelkor-navtest";
    static constexpr wchar_t kExtension[] = L".zelkornav";

    ShellTargets() {
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring open = L"\"" + std::wstring(system) + L"\\winebrowser.exe\" \"%1\"";
        const std::wstring browsers = read_value(HKEY_CURRENT_USER, kWineBrowser, L"Browsers");
        const std::wstring& scheme = classes_[0];
        const std::wstring& extension = classes_[1];
        const std::wstring& document = classes_[2];
        struct Value {
            HKEY root;
            std::wstring key;
            const wchar_t* name;
            std::wstring data;
        };
        const Value values[] = {
            {HKEY_LOCAL_MACHINE, scheme, nullptr, L"URL:" + std::wstring(kScheme)},
            {HKEY_LOCAL_MACHINE, scheme, L"URL Protocol", L""},
            {HKEY_LOCAL_MACHINE, scheme + kOpenCommand, nullptr, open},
            {HKEY_LOCAL_MACHINE, extension, nullptr, kDocumentClass},
            {HKEY_LOCAL_MACHINE, document + kOpenCommand, nullptr, open},
            {HKEY_CURRENT_USER, kWineBrowser, L"Mailers", browsers},
        };
        ok_ = !browsers.empty();
        for (const auto& v : values)
            ok_ = ok_ && RegSetKeyValueW(v.root, v.key.c_str(), v.name, REG_SZ, v.data.c_str(),
                                         DWORD((v.data.size() + 1) * sizeof(wchar_t))) == 0;
    }
    ~ShellTargets() {
        for (const auto& key : classes_)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kWineBrowser, L"Mailers");
    }
    ShellTargets(const ShellTargets&) = delete;
    ShellTargets& operator=(const ShellTargets&) = delete;
    bool ready() const { return ok_; }

  private:
    static constexpr wchar_t kWineBrowser[] = L"Software\\Wine\\WineBrowser";
    static constexpr wchar_t kDocumentClass[] = L"ZelkorNavTest.Document";
    static constexpr wchar_t kOpenCommand[] = L"\\shell\\open\\command";

    static std::wstring read_value(HKEY root, const wchar_t* key, const wchar_t* name) {
        wchar_t buf[1024] = {};
        DWORD size = sizeof buf;
        return RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, buf, &size) == 0 ? buf : L"";
    }

    // Under HKLM: the scheme, the extension and the document class.
    const std::wstring classes_[3] = {std::wstring(L"Software\\Classes\\") + kScheme,
                                      std::wstring(L"Software\\Classes\\") + kExtension,
                                      std::wstring(L"Software\\Classes\\") + kDocumentClass};
    bool ok_ = false;
};

// A file of the test's document type, and its file: URL.
struct ShellDocument {
    std::wstring path;
    std::string url;
};
std::optional<ShellDocument> make_document(const std::wstring& folder, const std::string& name) {
    ShellDocument doc{folder + widen(name) + ShellTargets::kExtension, "file:///"};
    if (!write_file(doc.path, "<p>document</p>")) return std::nullopt;
    for (const char c : narrow(doc.path))
        doc.url += c == '\\' ? std::string("/") : c == ' ' ? std::string("%20") : std::string(1, c);
    return doc;
}

bool recorded_part(const UrlRecorder& rec, const std::string& part) {
    const auto urls = rec.urls();
    return std::any_of(urls.begin(), urls.end(),
                       [&](const std::string& u) { return u.find(part) != std::string::npos; });
}

struct App : AppWithStandin {
    App() : AppWithStandin("navigation") {}

    void start(std::map<std::string, std::string> env = {}) {
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.title = L"Navigation test", .size = L"700x500", .env = std::move(env)}));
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

    struct Asked {
        std::string cancel; // "cancel=0/1" as the stand-in reported it
        std::string question;
    };
    // Raises `fields` on the main webview (an event the stand-in reports as
    // `event`), expects the question "NAVQ <id> main\t<url>\t<frame>" and answers
    // `decision`. The launcher's thread is held from the event on until the
    // answer is queued for it, so the answer arrives before 400 ms of silence
    // could count instead.
    void ask_and_answer(const std::vector<std::string>& fields, const std::string& event,
                        const std::string& url, const std::string& frame,
                        const std::string& decision, Asked& asked) {
        const std::string token = "answer-" + std::to_string(++holds_);
        const std::size_t from = log.size();
        inject({"standin", "hold", token});
        // Released on every way out, so a failed step leaves no thread held.
        struct Release {
            standin::ControlServer& control;
            std::string token;
            ~Release() { control.inject({"standin", "release", token}); }
        } release{control, token};
        inject(fields);
        ASSERT_TRUE(log.wait_for({"standin", "held", token}, kPatience, from)) << log.text();
        const auto raised = log.wait_for({"w1", "raised", event}, kPatience, from);
        ASSERT_TRUE(raised && raised->size() > 4 && (*raised)[4]) << log.text();
        asked.cancel = *(*raised)[4];
        const std::string id = question_id(lines, "main", url, frame);
        ASSERT_FALSE(id.empty()) << lines.text();
        asked.question = "NAVQ " + id + " main\t" + url + "\t" + frame;
        send("NAVR " + id + " " + decision);
        reader_barrier(token);
    }

  private:
    int holds_ = 0;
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

TEST(Navigation, ExternalAnswersReachTheShellAndNothingElseDoes) {
    UrlRecorder rec("navigation-shell");
    ASSERT_TRUE(rec.ready());
    ShellTargets shell;
    ASSERT_TRUE(shell.ready());
    const std::wstring folder = scratch_folder("navigation-documents");
    const auto probe = make_document(folder, "probe");
    const auto page = make_document(folder, "page");
    const auto launch = make_document(folder, "launch");
    ASSERT_TRUE(probe && page && launch);
    // The shell would hand these documents to the recorder, were it given them.
    ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", widen(probe->url).c_str(),
                                                      nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    ASSERT_TRUE(wait_until([&] { return recorded_part(rec, "probe.zelkornav"); }))
        << "the document type does not reach the recorder";

    App a;
    a.start();

    // A file: page is neither asked about nor handed to the shell; nor is a file:
    // launch, even when the runtime answers "external".
    EXPECT_EQ(a.start_nav("w1", "11", page->url), false) << a.log.text();
    EXPECT_TRUE(a.lines.wait_for(nav("main", "start", page->url))) << a.lines.text();
    App::Asked asked;
    ASSERT_NO_FATAL_FAILURE(a.ask_and_answer({"w1", "external-uri", launch->url},
                                             "LaunchingExternalUriScheme", launch->url, "",
                                             "external", asked));
    EXPECT_EQ(asked.cancel, "cancel=1");

    // An https navigation answered "external" opens in the browser; the window
    // neither navigates nor reports a start.
    const std::string web = "https://outside.test/page?q=1";
    ASSERT_NO_FATAL_FAILURE(a.ask_and_answer({"w1", "navigation-starting", "21", web, "1"},
                                             "NavigationStarting", web, "main", "external", asked));
    EXPECT_EQ(asked.cancel, "cancel=1");
    ASSERT_TRUE(rec.wait_for(web)) << a.lines.text();
    a.raise({"w1", "navigation-completed", "21", "0", "14"}, "NavigationCompleted");
    EXPECT_EQ(a.navigations("w1", web), 0u) << a.log.text();
    EXPECT_EQ(a.lines.containing(web), std::vector<std::string>{asked.question}) << a.lines.text();
    // Both file: URLs were handled before the https answer.
    EXPECT_FALSE(recorded_part(rec, "page.zelkornav")) << "a file: page reached the shell";
    EXPECT_FALSE(recorded_part(rec, "launch.zelkornav")) << "a file: launch reached the shell";

    // External schemes: WebView2's own launch is always cancelled, the question
    // has an empty frame, and only "external" opens the URI.
    const std::string scheme = narrow(ShellTargets::kScheme);
    for (const std::string& base :
         {scheme + ":open?item=7&from=", std::string("mailto:someone@example.test?subject=")}) {
        for (const char* decision : {"allow", "deny", "external"}) {
            const std::string uri = base + decision;
            ASSERT_NO_FATAL_FAILURE(a.ask_and_answer({"w1", "external-uri", uri},
                                                     "LaunchingExternalUriScheme", uri, "",
                                                     decision, asked));
            EXPECT_EQ(asked.cancel, "cancel=1") << uri;
            EXPECT_EQ(a.lines.containing(uri), std::vector<std::string>{asked.question})
                << a.lines.text();
        }
        ASSERT_TRUE(rec.wait_for(base + "external")) << a.lines.text();
        EXPECT_FALSE(rec.opened(base + "allow")) << base;
        EXPECT_FALSE(rec.opened(base + "deny")) << base;
    }
    EXPECT_TRUE(a.lines.containing("\"start\",\"url\":\"" + scheme).empty()) << a.lines.text();
    a.quit();
}

// A runtime without ICoreWebView2_18 launches schemes itself: nothing is
// subscribed there and nothing asked, while navigations are still put as questions.
TEST(Navigation, OlderRuntimeLeavesSchemeLaunchesToItself) {
    App a;
    a.start({{"ZELKOR_STANDIN_WEBVIEW_VERSION", "17"}});
    ASSERT_TRUE(a.log.wait_for({"w1", "QueryInterface", "ICoreWebView2_18", "0"})) << a.log.text();
    EXPECT_EQ(a.start_nav("w1", "11", "https://older.test/"), true) << a.log.text();
    EXPECT_FALSE(question_id(a.lines, "main", "https://older.test/").empty()) << a.lines.text();

    const std::size_t from = a.log.size();
    a.inject({"w1", "external-uri", "mailto:older@example.test"});
    const auto raised =
        a.log.wait_for({"w1", "raised", "LaunchingExternalUriScheme"}, kPatience, from);
    ASSERT_TRUE(raised) << a.log.text();
    EXPECT_EQ(field_texts({*raised}, 3), std::vector<std::string>{"0"}) << "handlers";
    EXPECT_EQ(field_texts({*raised}, 4), std::vector<std::string>{"cancel=0"});
    // Anything the launcher sent while the event ran is in before the barrier's reply.
    a.reader_barrier("after-launch");
    EXPECT_TRUE(a.lines.containing("older@example.test").empty()) << a.lines.text();
    EXPECT_TRUE(a.log.matching({"w1", "add_LaunchingExternalUriScheme"}).empty()) << a.log.text();
    a.quit();
}

} // namespace
