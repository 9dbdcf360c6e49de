// Popups through the real launcher: the stand-in raises a page's request for a
// new window, the test plays the runtime (POPUPQ in, POPUPR out), reads back
// what the launcher answered the request (put_Handled, the webview handed
// over), the popup windows through Win32, and which URLs reached the default
// browser (the URL recorder).
#include <gtest/gtest.h>

#include "app_with_standin.h"
#include "prefix_settings.h"
#include "url_recorder.h"
#include "window_probe.h"

using namespace peer;
using namespace peer::standin;

namespace {

std::string popupq(const std::string& query, const std::string& popup, const std::string& opener,
                   const std::string& url, const std::string& policy) {
    return "POPUPQ " + query + " " + popup + "\t" + opener + "\t" + url + "\t" + policy;
}

std::string popup_report(const std::string& window, const std::string& url,
                         const std::string& action) {
    const std::string w = window == "-" ? "null" : "\"" + window + "\"";
    return "POPUP {\"window\":" + w + ",\"url\":\"" + url + "\",\"action\":\"" + action + "\"}";
}

struct App : AppWithStandin {
    App() : AppWithStandin("popups") {}
    int holds = 0;

    void start(std::map<std::string, std::string> env = {}) {
        ASSERT_NO_FATAL_FAILURE(AppWithStandin::start(
            {.title = L"Popups test", .size = L"700x500", .env = std::move(env)}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }

    // Raises a page's new-window request on `view` ("w1" is the main page) and
    // waits until its handlers have run.
    void request(const std::string& view, const std::string& url,
                 std::vector<std::string> features = {}) {
        std::vector<std::string> line{view, "new-window", url, "1"};
        line.insert(line.end(), features.begin(), features.end());
        ASSERT_TRUE(control.inject(line));
    }
    // The same, keeping the launcher's thread held right after the handlers ran,
    // so the runtime's answer reaches it before 400 ms of silence can count.
    // Ends with release().
    void request_held(const std::string& view, const std::string& url,
                      std::vector<std::string> features = {}) {
        const std::string token = "popup" + std::to_string(++holds);
        ASSERT_TRUE(control.inject({"standin", "hold", token}));
        ASSERT_NO_FATAL_FAILURE(request(view, url, std::move(features)));
        ASSERT_TRUE(log.wait_for({"standin", "held", token})) << log.text();
    }
    // Lets the held thread go on once everything sent before is queued for it.
    void release() {
        ASSERT_NO_FATAL_FAILURE(reader_barrier("release" + std::to_string(holds)));
        ASSERT_TRUE(control.inject({"standin", "release", "popup" + std::to_string(holds)}));
    }
    // The request's settled state as the stand-in reports it.
    std::optional<Fields> settled(const std::string& view, std::size_t from) {
        return log.wait_for({view, "raised", "NewWindowRequested"}, kPatience, from);
    }
    HWND popup(const std::wstring& id) { return wait_secondary(id); }
    // Sets one of the stand-in's variables and waits until it took.
    void standin_env(const std::string& name, const std::string& value) {
        ASSERT_TRUE(control.inject({"standin", "set-env", name, value}));
        ASSERT_TRUE(log.wait_for({"standin", "env-set", name}));
    }
    // The webview subject of the browser asked for after `from`.
    std::string next_view(std::size_t from) {
        const auto created = log.wait_for({"env", "CreateCoreWebView2Controller"}, kPatience, from);
        return created && created->size() > 2 ? text_of((*created)[2]) : std::string();
    }
};

// Without a window the page gets none: the request is handled at once and put to
// the runtime; silence opens web URLs in the default browser.
TEST(Popups, WithoutWindowPolicyTheRequestIsHandledAskedAndOpenedExternally) {
    const struct {
        const char* policy; // ZELKOR_POPUPS, empty for unset
        const char* reported;
    } cases[] = {{"", "external"}, {"popup", "popup"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("policy '") + c.policy + "'");
        UrlRecorder recorder("popups-silence");
        ASSERT_TRUE(recorder.ready());
        App a;
        std::map<std::string, std::string> env;
        if (*c.policy) env["ZELKOR_POPUPS"] = c.policy;
        ASSERT_NO_FATAL_FAILURE(a.start(env));
        const std::size_t from = a.log.size();
        ASSERT_NO_FATAL_FAILURE(a.request("w1", "https://x/"));
        const auto settled = a.settled("w1", from);
        ASSERT_TRUE(settled) << a.log.text(from);
        EXPECT_EQ(text_of((*settled)[4]), "handled=1");
        EXPECT_EQ(text_of((*settled)[5]), "new-window=-");
        EXPECT_TRUE(a.log.wait_for({"w1", "put_Handled", "1"}, kPatience, from));
        EXPECT_TRUE(a.lines.wait_for(popupq("p1", "-", "main", "https://x/", c.reported)))
            << a.lines.text();
        EXPECT_TRUE(recorder.wait_for("https://x/")) << a.lines.text();
        EXPECT_TRUE(a.lines.wait_for(popup_report("-", "https://x/", "external")))
            << a.lines.text();
        EXPECT_EQ(a.launcher->find_window(L"ZelkorSecondary", nullptr), nullptr);
        a.quit();
    }
}

TEST(Popups, AnswersDenyOrOpenAndLateOrMalformedOnesAreIgnored) {
    UrlRecorder recorder("popups-answers");
    ASSERT_TRUE(recorder.ready());
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start());

    // Denied: reported, never opened. A malformed answer before it is dropped
    // and one after it is late; neither changes anything.
    ASSERT_NO_FATAL_FAILURE(a.request_held("w1", "https://denied.test/"));
    ASSERT_TRUE(a.lines.wait_for(popupq("p1", "-", "main", "https://denied.test/", "external")))
        << a.lines.text();
    a.send("POPUPR p1");
    a.send("POPUPR p1 deny");
    a.send("POPUPR p1 external");
    ASSERT_NO_FATAL_FAILURE(a.release());
    EXPECT_TRUE(a.lines.wait_for(popup_report("-", "https://denied.test/", "deny")))
        << a.lines.text();

    // An answer "external" opens at once; a non-web URL is only dropped.
    ASSERT_NO_FATAL_FAILURE(a.request_held("w1", "custom:thing"));
    a.send("POPUPR p2 external");
    ASSERT_NO_FATAL_FAILURE(a.release());
    EXPECT_TRUE(a.lines.wait_for(popup_report("-", "custom:thing", "external"))) << a.lines.text();

    // A sentinel through the same path: once it is open, the others would be too.
    ASSERT_NO_FATAL_FAILURE(a.request_held("w1", "https://sentinel.test/"));
    a.send("POPUPR p3 window"); // no window to show: the policy decides
    ASSERT_NO_FATAL_FAILURE(a.release());
    ASSERT_TRUE(recorder.wait_for("https://sentinel.test/")) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for(popup_report("-", "https://sentinel.test/", "external")));
    EXPECT_FALSE(recorder.opened("https://denied.test/"));
    EXPECT_FALSE(recorder.opened("custom:thing"));
    EXPECT_EQ(a.lines.containing("POPUP {").size(), 3u) << a.lines.text();
    a.quit();
}

// Under the policy "window" a hidden popup window is built first; its browser
// takes the page's request, and the runtime's answer shows or closes it.
TEST(Popups, WindowPolicyBuildsHiddenPopupsThatTheAnswerShowsOrCloses) {
    UrlRecorder recorder("popups-window");
    ASSERT_TRUE(recorder.ready());
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_POPUPS", "window"}}));

    std::size_t from = a.log.size();
    ASSERT_NO_FATAL_FAILURE(a.request_held("w1", "https://w.test/page.html"));
    HWND popup1 = a.popup(L"popup1");
    ASSERT_NE(popup1, nullptr);
    EXPECT_FALSE(IsWindowVisible(popup1));
    EXPECT_EQ(class_of(popup1), L"ZelkorSecondary");
    EXPECT_EQ(style_of(popup1) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindow(popup1, GW_OWNER), nullptr);
    EXPECT_EQ(client_size(popup1).cx, 900);
    EXPECT_EQ(client_size(popup1).cy, 600);
    ASSERT_TRUE(
        a.lines.wait_for(popupq("p1", "popup1", "main", "https://w.test/page.html", "window")))
        << a.lines.text();
    const auto created = a.log.wait_for({"env", "CreateCoreWebView2Controller"}, kPatience, from);
    ASSERT_TRUE(created && created->size() > 2) << a.log.text(from);
    const std::string view = text_of((*created)[2]);
    a.send("POPUPR p1 window");
    ASSERT_NO_FATAL_FAILURE(a.release());

    // The new browser goes to the request, which is then settled; it loads the
    // requested page (asked about as any navigation), never a start URL.
    const auto settled = a.settled("w1", from);
    ASSERT_TRUE(settled) << a.log.text(from);
    EXPECT_EQ(text_of((*settled)[4]), "handled=1");
    EXPECT_EQ(text_of((*settled)[5]), "new-window=" + view);
    EXPECT_TRUE(a.log.wait_for({"w1", "put_NewWindow", view}, kPatience, from));
    EXPECT_TRUE(a.log.wait_for({view, "raised", "NavigationStarting"}, kPatience, from));
    EXPECT_TRUE(a.lines.wait_for("NAVQ n1 popup1\thttps://w.test/page.html\tmain"))
        << a.lines.text();
    EXPECT_TRUE(a.log.matching({view, "Navigate", "file:///"}, from).empty()) << a.log.text(from);

    // A page title sets the caption; an empty one leaves it.
    from = a.log.size();
    ASSERT_TRUE(a.control.inject({view, "title", "Popup page"}));
    ASSERT_TRUE(a.log.wait_for({view, "raised", "DocumentTitleChanged", "1"}, kPatience, from));
    EXPECT_EQ(caption_of(popup1), L"Popup page");
    from = a.log.size();
    ASSERT_TRUE(a.control.inject({view, "title", ""}));
    ASSERT_TRUE(a.log.wait_for({view, "raised", "DocumentTitleChanged", "1"}, kPatience, from));
    EXPECT_EQ(caption_of(popup1), L"Popup page");
    // The answer came while the window was hidden; it shows it.
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(popup1) != FALSE; }));
    EXPECT_TRUE(a.lines.wait_for(popup_report("popup1", "https://w.test/page.html", "window")));

    // Ids skip one that is taken; a denied popup closes with WINCLOSED.
    a.send("WINOPEN popup2");
    ASSERT_NE(a.popup(L"popup2"), nullptr);
    from = a.log.size();
    ASSERT_NO_FATAL_FAILURE(a.request_held("w1", "https://d.test/"));
    ASSERT_NE(a.popup(L"popup3"), nullptr);
    ASSERT_TRUE(a.lines.wait_for(popupq("p2", "popup3", "main", "https://d.test/", "window")))
        << a.lines.text();
    a.send("POPUPR p2 deny");
    ASSERT_NO_FATAL_FAILURE(a.release());
    EXPECT_TRUE(a.lines.wait_for("WINCLOSED popup3")) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for(popup_report("popup3", "https://d.test/", "deny")));

    // "external": opened in the browser, the popup closed. A popup's own page
    // asks with its window id as the opener.
    ASSERT_NO_FATAL_FAILURE(a.request_held(view, "https://e.test/"));
    ASSERT_TRUE(a.lines.wait_for(popupq("p3", "popup4", "popup1", "https://e.test/", "window")))
        << a.lines.text();
    a.send("POPUPR p3 external");
    ASSERT_NO_FATAL_FAILURE(a.release());
    EXPECT_TRUE(a.lines.wait_for("WINCLOSED popup4")) << a.lines.text();
    EXPECT_TRUE(recorder.wait_for("https://e.test/"));
    EXPECT_TRUE(a.lines.wait_for(popup_report("popup4", "https://e.test/", "external")));
    EXPECT_FALSE(recorder.opened("https://d.test/"));
    EXPECT_FALSE(recorder.opened("https://w.test/page.html"));
    EXPECT_EQ(a.lines.count("WINCLOSED popup1"), 0u);
    a.quit();
}

TEST(Popups, SilenceShowsAPopupAndAFailedBrowserFallsBackToExternal) {
    UrlRecorder recorder("popups-fallback");
    ASSERT_TRUE(recorder.ready());
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_POPUPS", "window"}}));
    // Sizes below the minimum give the default box (at this prefix's 100 %).
    ASSERT_NO_FATAL_FAILURE(a.request("w1", "https://quiet.test/", {"-", "-", "119", "89"}));
    HWND popup1 = a.popup(L"popup1");
    ASSERT_NE(popup1, nullptr);
    EXPECT_EQ(client_size(popup1).cx, 900);
    EXPECT_EQ(client_size(popup1).cy, 600);
    EXPECT_TRUE(a.lines.wait_for(popup_report("popup1", "https://quiet.test/", "window")))
        << a.lines.text();
    EXPECT_TRUE(IsWindowVisible(popup1));

    // The next browser fails to arrive: the request is settled without a window,
    // the popup closes and the URL goes to the default browser.
    ASSERT_TRUE(a.control.inject({"standin", "set-env", "ZELKOR_STANDIN_FAIL_CONTROLLER", "1"}));
    ASSERT_TRUE(a.log.wait_for({"standin", "env-set", "ZELKOR_STANDIN_FAIL_CONTROLLER"}));
    const std::size_t from = a.log.size();
    ASSERT_NO_FATAL_FAILURE(a.request("w1", "https://failing.test/"));
    const auto settled = a.settled("w1", from);
    ASSERT_TRUE(settled) << a.log.text(from);
    EXPECT_EQ(text_of((*settled)[4]), "handled=1");
    EXPECT_EQ(text_of((*settled)[5]), "new-window=-");
    EXPECT_TRUE(
        a.log.wait_for({"env", "controller-completed", "*", "0x80004005"}, kPatience, from));
    EXPECT_TRUE(
        a.lines.wait_for(popupq("p2", "popup2", "main", "https://failing.test/", "window")));
    EXPECT_TRUE(a.lines.wait_for("WINCLOSED popup2")) << a.lines.text();
    EXPECT_TRUE(recorder.wait_for("https://failing.test/"));
    EXPECT_TRUE(a.lines.wait_for(popup_report("popup2", "https://failing.test/", "external")))
        << a.lines.text();
    a.quit();
}

// A popup's page closing itself (window.close() raises WindowCloseRequested on
// its browser) closes the popup as WINCLOSE does.
TEST(Popups, APagesWindowCloseClosesItsPopup) {
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_POPUPS", "window"}}));
    std::size_t from = a.log.size();
    ASSERT_NO_FATAL_FAILURE(a.request_held("w1", "https://sign-in.test/"));
    const std::string view = a.next_view(from);
    ASSERT_FALSE(view.empty()) << a.log.text(from);
    a.send("POPUPR p1 window");
    ASSERT_NO_FATAL_FAILURE(a.release());
    ASSERT_TRUE(a.lines.wait_for(popup_report("popup1", "https://sign-in.test/", "window")))
        << a.lines.text();
    HWND popup1 = a.popup(L"popup1");
    ASSERT_NE(popup1, nullptr);
    ASSERT_TRUE(a.log.wait_for({view, "raised", "NavigationStarting"}, kPatience, from));

    from = a.log.size();
    ASSERT_TRUE(a.control.inject({view, "window-close"}));
    const auto raised = a.log.wait_for({view, "raised", "WindowCloseRequested"}, kPatience, from);
    ASSERT_TRUE(raised) << a.log.text(from);
    EXPECT_EQ(text_of((*raised)[3]), "1") << "one handler on the popup's browser";
    EXPECT_TRUE(a.lines.wait_for("WINCLOSED popup1")) << a.lines.text();
    EXPECT_TRUE(wait_until([&] { return !IsWindow(popup1); }));
    EXPECT_TRUE(a.log.wait_for({view, "Close"}, kPatience, from)) << a.log.text(from);
    // The main window's page has no popup to close.
    ASSERT_TRUE(a.control.inject({"w1", "window-close"}));
    const auto main_raised =
        a.log.wait_for({"w1", "raised", "WindowCloseRequested"}, kPatience, from);
    ASSERT_TRUE(main_raised) << a.log.text(from);
    EXPECT_EQ(text_of((*main_raised)[3]), "0");
    EXPECT_EQ(a.lines.count("WINCLOSED popup1"), 1u);
    EXPECT_EQ(a.lines.containing("POPUP {").size(), 1u) << a.lines.text();
    a.quit();
}

// The real runtime makes a browser in its own time, so the runtime's answer
// often comes first; the stand-in holds the browser back until told. A popup
// shown and then left without a page is closed and reported as gone to the
// default browser; one closed before its question was decided is reported once,
// as not shown.
TEST(Popups, PopupsLeftWithoutAPageOrClosedEarlyAreClosedAndReported) {
    UrlRecorder recorder("popups-lost");
    ASSERT_TRUE(recorder.ready());
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_POPUPS", "window"}}));
    ASSERT_NO_FATAL_FAILURE(a.open_sync_window());
    ASSERT_NO_FATAL_FAILURE(a.standin_env("ZELKOR_STANDIN_DEFER_CONTROLLER", "1"));

    const struct {
        const char* name;
        const char* failure; // the stand-in's budget for this browser, or null
        const char* url;
    } lost[] = {
        {"the browser failed", "ZELKOR_STANDIN_FAIL_CONTROLLER", "https://lost-browser.test/"},
        {"put_NewWindow refused", "ZELKOR_STANDIN_FAIL_PUT_NEW_WINDOW", "https://refused.test/"},
    };
    int n = 0;
    for (const auto& c : lost) {
        SCOPED_TRACE(c.name);
        const std::string id = "popup" + std::to_string(++n);
        const std::string query = "p" + std::to_string(n);
        ASSERT_NO_FATAL_FAILURE(a.standin_env(c.failure, "1:0x80004005"));
        const std::size_t from = a.log.size();
        ASSERT_NO_FATAL_FAILURE(a.request_held("w1", c.url));
        const std::string view = a.next_view(from);
        ASSERT_TRUE(a.log.wait_for({"env", "controller-deferred", view}, kPatience, from));
        ASSERT_TRUE(a.lines.wait_for(popupq(query, id, "main", c.url, "window"))) << a.lines.text();
        a.send("POPUPR " + query + " window");
        ASSERT_NO_FATAL_FAILURE(a.release());
        ASSERT_TRUE(a.lines.wait_for(popup_report(id, c.url, "window"))) << a.lines.text();
        HWND popup = a.popup(widen(id));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(IsWindowVisible(popup));

        ASSERT_TRUE(a.control.inject({"standin", "complete-deferred"}));
        EXPECT_TRUE(a.log.wait_for({"env", "controller-completed", view}, kPatience, from));
        EXPECT_TRUE(a.lines.wait_for("WINCLOSED " + id)) << a.lines.text();
        EXPECT_TRUE(a.lines.wait_for(popup_report(id, c.url, "external"))) << a.lines.text();
        EXPECT_TRUE(recorder.wait_for(c.url));
        const auto settled = a.settled("w1", from);
        ASSERT_TRUE(settled) << a.log.text(from);
        EXPECT_EQ(text_of((*settled)[4]), "handled=1");
        EXPECT_EQ(text_of((*settled)[5]), "new-window=-");
        a.standin_env(c.failure, "");
    }

    // Closed while its question is open: decided at once, before the silence
    // could show it; a later answer and the browser's late arrival change nothing.
    const std::size_t from = a.log.size();
    ASSERT_NO_FATAL_FAILURE(a.request_held("w1", "https://closed.test/"));
    const std::string view = a.next_view(from);
    ASSERT_TRUE(a.lines.wait_for(popupq("p3", "popup3", "main", "https://closed.test/", "window")))
        << a.lines.text();
    a.send("WINCLOSE popup3");
    ASSERT_NO_FATAL_FAILURE(a.release());
    EXPECT_TRUE(a.lines.wait_for("WINCLOSED popup3")) << a.lines.text();
    EXPECT_TRUE(a.lines.wait_for(popup_report("popup3", "https://closed.test/", "deny")))
        << a.lines.text();
    a.send("POPUPR p3 window");
    ASSERT_TRUE(a.control.inject({"standin", "complete-deferred"}));
    EXPECT_TRUE(
        a.log.wait_for({"env", "controller-completed", view, "0x80004004"}, kPatience, from));
    ASSERT_NO_FATAL_FAILURE(a.barrier());
    EXPECT_EQ(a.lines.containing("\"window\":\"popup3\"").size(), 1u) << a.lines.text();
    EXPECT_FALSE(recorder.opened("https://closed.test/"));
    a.standin_env("ZELKOR_STANDIN_DEFER_CONTROLLER", "");
    a.quit();
}

// PrefixWide: the scale is read by every process the prefix starts meanwhile.
// The default box (1350 x 900 pixels at 150 %) is larger than the display, and
// the system keeps a window within it, so the sizes here all fit.
TEST(PrefixWide, PopupSizesAreLogicalPixelsWithMinimums) {
    DisplayDpi at_150_percent(144);
    App a;
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_POPUPS", "window"}}));
    const struct {
        std::vector<std::string> features; // left top width height
        LONG width, height;                // client pixels
    } cases[] = {
        {{"-", "-", "400", "300"}, 600, 450},
        {{"-", "-", "120", "90"}, 180, 135},
        {{"40", "60", "200", "100"}, 300, 150},
    };
    int n = 0;
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(a.request("w1", "https://size.test/", c.features));
        HWND popup = a.popup(L"popup" + std::to_wstring(++n));
        ASSERT_NE(popup, nullptr) << n;
        EXPECT_EQ(client_size(popup).cx, c.width) << n;
        EXPECT_EQ(client_size(popup).cy, c.height) << n;
        if (c.features.size() == 4 && c.features[0] != "-") {
            const RECT outer = window_rect(popup);
            EXPECT_EQ(outer.left, 60) << "left 40 at 150 %";
            EXPECT_EQ(outer.top, 90) << "top 60 at 150 %";
        }
    }
    a.quit();
}

// Browser mode: a real page's window.open reaches the launcher; under the policy
// "window" the popup shows its real page, whose calls take the bootstrap path
// with the popup's id and are answered there.
TEST(PopupsInBrowserMode, WindowOpenGivesAPopupWithItsRealPage) {
    const auto port = browser_host_port();
    ASSERT_TRUE(port) << "no browser host (ZELKOR_TEST_BROWSER_HOST)";
    App a;
    ASSERT_NO_FATAL_FAILURE(a.AppWithStandin::start(
        {.page = L"https://app.test/index.html",
         .title = L"Popups test",
         .env = {{"ZELKOR_STANDIN_BROWSER", *port}, {"ZELKOR_POPUPS", "window"}}}));
    a.collect_wire();
    ASSERT_TRUE(a.wait_started().value_or("").starts_with("SYS theme"));
    const auto probe_is = [&](const std::string& view, const std::string& script,
                              const std::string& expected) {
        return wait_until([&] { return a.log.probe(view, script) == expected; });
    };
    ASSERT_TRUE(probe_is("w1", "document.readyState === 'complete' && typeof zelk", "\"object\""))
        << a.log.text();

    const std::size_t from = a.log.size();
    a.send("EVAL window.open('https://app.test/calls.html', '_blank', 'width=400,height=300')");
    ASSERT_TRUE(
        a.lines.wait_for(popupq("p1", "popup1", "main", "https://app.test/calls.html", "window")))
        << a.lines.text() << a.log.text(from);
    a.send("POPUPR p1 window");
    const auto created = a.log.wait_for({"env", "CreateCoreWebView2Controller"}, kPatience, from);
    ASSERT_TRUE(created && created->size() > 2) << a.log.text(from);
    const std::string view = text_of((*created)[2]);

    // calls.html asks for app.info as it loads (the shim makes calls of its own
    // too): the call carries the popup's id.
    std::string call;
    ASSERT_TRUE(wait_until([&] {
        for (const auto& l : a.lines.starting_with("CALL popup1:"))
            if (call.empty() && l.find(R"(\"method\":\"app.info\")") != std::string::npos) call = l;
        return !call.empty();
    })) << a.lines.text();
    const std::string id = call.substr(5, call.find(' ', 5) - 5);
    EXPECT_NE(call.find("https://app.test"), std::string::npos) << call;
    a.send("RET " + id + R"( 0 {"name":"from the runtime"})");
    EXPECT_TRUE(probe_is(view, "document.getElementById('out').textContent",
                         R"("ok:{\"name\":\"from the runtime\"}")"))
        << a.log.text(from);
    HWND popup = a.launcher->wait_window(L"ZelkorSecondary", L"Calling page");
    ASSERT_NE(popup, nullptr) << "the page's title is the popup's caption";
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(client_size(popup).cx, 400);
    EXPECT_EQ(client_size(popup).cy, 300);
    a.quit();
}

} // namespace
