/*
 * Checks how a request for a new window gets its size, its place and its decision, with the
 * effects recorded as text instead of carried out. Free functions cover sizes, placement, message
 * lines and the final action. The query tests follow one path: ask starts a timer, sends the
 * question and returns an id, then an answer, the timer, a closed window or a failed browser
 * settles it through the same effects object. Comparing whole effect lists pins the order as well
 * as the content. Ids and timers count up per object, so a fresh pair starts again at p1 and 101.
 */
#include "windows/popups/popup_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor::popups {
namespace {

// Records every effect in order, one text per effect.
class FakeEffects final : public PopupEffects {
  public:
    std::vector<std::string> done;
    // Timers started and not killed. A test that delivers a timer through on_timer does not remove
    // it from here; only kill_timer does.
    std::vector<TimerId> live;
    // Incremented before use, so the first timer is 101, the second 102. The tests below rely on
    // these numbers in their "kill" texts and on_timer calls.
    TimerId next = 100;

    TimerId start_timer(unsigned ms) override {
        done.push_back("timer " + std::to_string(ms));
        live.push_back(++next);
        return next;
    }
    // Records the call even when the id is not live, so a second kill of the same timer would show
    // up in the effect list.
    void kill_timer(TimerId id) override {
        std::erase(live, id);
        done.push_back("kill " + std::to_string(id));
    }
    void send(const std::string& line) override { done.push_back(line); }
    void open_external(const std::string& url) override { done.push_back("shell " + url); }
    void show_window(const std::string& id) override { done.push_back("show " + id); }
    void close_window(const std::string& id) override { done.push_back("close " + id); }
};

// Each dimension is judged alone: a width under 120 becomes 900 and a height under 90 becomes 600.
// So 119x200 gives 900x200, not the full default. Without has_size the numbers are ignored, and a
// width beyond the int range is held at 2147483647.
TEST(PopupSizing, SmallOrMissingSizesGiveTheDefaultPerDimension) {
    const struct {
        RequestedFeatures features;
        windows::Size size;
    } cases[] = {
        {{}, {900, 600}},
        {{.has_size = false, .width = 300, .height = 200}, {900, 600}},
        {{.has_size = true, .width = 300, .height = 200}, {300, 200}},
        {{.has_size = true, .width = 120, .height = 90}, {120, 90}},
        {{.has_size = true, .width = 119, .height = 200}, {900, 200}},
        {{.has_size = true, .width = 300, .height = 89}, {300, 600}},
        {{.has_size = true, .width = 0, .height = 0}, {900, 600}},
        {{.has_size = true, .width = 0xffffffffu, .height = 500}, {2147483647, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(popup_size(c.features), c.size)
            << c.features.has_size << " " << c.features.width << "x" << c.features.height;
}

// The outer size is client plus frame, 900+16 by 600+39 giving 916x639. Each sum stops at the
// largest int, since signed overflow is undefined in C++ and could turn a huge popup into a
// negative size.
TEST(PopupSizing, TheWindowSizeAddsTheFrameAndSaturates) {
    constexpr int kMax = 2147483647;
    const struct {
        windows::Size client, frame, outer;
    } cases[] = {
        {{900, 600}, {16, 39}, {916, 639}},
        {{120, 90}, {0, 0}, {120, 90}},
        // width=4294967295 comes to the largest int; the frame must not wrap it.
        {{kMax, 500}, {16, 39}, {kMax, 539}},
        {{kMax, kMax}, {16, 39}, {kMax, kMax}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(popup_outer_size(c.client, c.frame), c.outer)
            << c.client.width << "x" << c.client.height;
    // Runs the largest request through both functions: scaling by 1.5 must saturate before the
    // frame is added. The screen list can be empty because the request has no position to look up.
    const PopupPlacement huge =
        popup_placement({.has_size = true, .width = 0xffffffffu, .height = 0xffffffffu}, 1.5, {});
    EXPECT_EQ(popup_outer_size(huge.client, {16, 39}), (windows::Size{kMax, kMax}));
}

TEST(PopupSizing, PlacementScalesByTheMainWindowOrByTheScreenOfThePosition) {
    // The first screen is 1920 pixels wide at scale 1.5, which is 1280 logical units; the second
    // therefore starts at logical x 1280 while its pixels start at 1920. The different scales show
    // which screen a result was computed from.
    const std::vector<windows::Screen> screens = [] {
        std::vector<windows::Screen> list{
            windows::make_screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.5, true, "one"),
            windows::make_screen(2, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 1.0, false,
                                 "two")};
        windows::layout_screens(list);
        return list;
    }();
    // No position: the system places it at the main window's scale.
    const PopupPlacement unplaced = popup_placement({}, 1.5, screens);
    EXPECT_FALSE(unplaced.position);
    // The default 900x600 times the main window's 1.5.
    EXPECT_EQ(unplaced.client, (windows::Size{1350, 900}));
    EXPECT_EQ(unplaced.scale, 1.5);

    // On the second screen (logical x from 1280 on), at its own scale of 1.
    const PopupPlacement placed = popup_placement({.has_position = true,
                                                   .has_size = true,
                                                   .left = 1300,
                                                   .top = 10,
                                                   .width = 400,
                                                   .height = 300},
                                                  1.5, screens);
    ASSERT_TRUE(placed.position);
    // Logical 1300 lies 20 past the second screen's start at 1280; at scale 1 that is pixel
    // 1920+20=1940. Multiplying 1300 by the main window's 1.5 would give 1950 instead.
    EXPECT_EQ(*placed.position, (windows::Point{1940, 10}));
    EXPECT_EQ(placed.client, (windows::Size{400, 300}));
    EXPECT_EQ(placed.scale, 1.0);

    // On the first, at 1.5.
    const PopupPlacement first =
        popup_placement({.has_position = true, .left = 100, .top = 20}, 1.0, screens);
    ASSERT_TRUE(first.position);
    EXPECT_EQ(*first.position, (windows::Point{150, 30}));
    // The size also takes the scale of the screen under the position, 1.5, and not the 1.0 passed
    // for the main window: 900x600 becomes 1350x900.
    EXPECT_EQ(first.client, (windows::Size{1350, 900}));
}

TEST(PopupLines, QuestionAndReportTexts) {
    // A space follows the id and tabs separate the rest, so a URL with spaces still reads as one
    // field. A "-" takes the window's place when there is none.
    EXPECT_EQ(popupq_line("p1", "-", "main", "https://x/", "external"),
              "POPUPQ p1 -\tmain\thttps://x/\texternal");
    EXPECT_EQ(popupq_line("p7", "popup3", "side", "https://a b/\"", "window"),
              "POPUPQ p7 popup3\tside\thttps://a b/\"\twindow")
        << "fields go out as they are";
    // The report is JSON, unlike the question: a missing window becomes null without quotes, and a
    // quote inside the URL is escaped.
    EXPECT_EQ(popup_line(std::nullopt, "https://x/", PopupAction::external),
              R"(POPUP {"window":null,"url":"https://x/","action":"external"})");
    EXPECT_EQ(popup_line("popup1", "https://x/\"q", PopupAction::window),
              R"(POPUP {"window":"popup1","url":"https://x/\"q","action":"window"})");
    EXPECT_EQ(popup_line("popup2", "about:blank", PopupAction::deny),
              R"(POPUP {"window":"popup2","url":"about:blank","action":"deny"})");
}

// An exact "external" or "deny" wins over the policy. Any other answer keeps a window that exists,
// whatever the policy says; without a window, the policy "deny" denies and the other policies
// tried go external. So "window" under "deny" with no window is denied, and "Deny" or "deny "
// counts as no decision.
TEST(PopupDecisions, FinalActionFromDecisionPolicyAndWindow) {
    using enum PopupAction;
    const struct {
        const char* decision;
        const char* policy;
        bool window;
        PopupAction action;
    } cases[] = {
        {"external", "window", true, external}, {"deny", "window", true, deny},
        {"window", "window", true, window},     {"yes", "window", true, window},
        {"", "external", true, window},         {"external", "deny", false, external},
        {"deny", "external", false, deny},      {"window", "external", false, external},
        {"window", "deny", false, deny},        {"popup", "popup", false, external},
        {"Deny", "external", false, external},  {"deny ", "popup", false, external},
    };
    for (const auto& c : cases)
        EXPECT_EQ(final_action(c.decision, c.policy, c.window), c.action)
            << "'" << c.decision << "' under '" << c.policy << "' window=" << c.window;
    EXPECT_TRUE(is_web_url("http://x"));
    EXPECT_TRUE(is_web_url("https://x"));
    EXPECT_FALSE(is_web_url("HTTPS://x"));
    EXPECT_FALSE(is_web_url("file:///C:/x"));
    EXPECT_FALSE(is_web_url("mailto:a@b"));
    EXPECT_FALSE(is_web_url("https:/x"));
}

// An external answer opens the shell first, then closes the popup's window if there is one, then
// sends the report. For a file: or about: URL the shell step drops out while the report still says
// external.
TEST(PopupQueries, AnswersResolveOnceAndOnlyWebUrlsReachTheShell) {
    const struct {
        const char* popup;
        const char* url;
        const char* policy;
        const char* answer;
        std::vector<std::string> effects; // after the question
    } cases[] = {
        {"-",
         "https://x/",
         "external",
         "deny",
         {"POPUP {\"window\":null,\"url\":\"https://x/\",\"action\":\"deny\"}"}},
        {"-",
         "https://x/",
         "external",
         "anything",
         {"shell https://x/",
          "POPUP {\"window\":null,\"url\":\"https://x/\",\"action\":\"external\"}"}},
        {"-",
         "file:///C:/a.html",
         "external",
         "external",
         {"POPUP {\"window\":null,\"url\":\"file:///C:/a.html\",\"action\":\"external\"}"}},
        {"popup1",
         "https://w/",
         "window",
         "window",
         {"show popup1",
          "POPUP {\"window\":\"popup1\",\"url\":\"https://w/\",\"action\":\"window\"}"}},
        {"popup1",
         "https://w/",
         "window",
         "external",
         {"shell https://w/", "close popup1",
          "POPUP {\"window\":\"popup1\",\"url\":\"https://w/\",\"action\":\"external\"}"}},
        {"popup1",
         "about:blank",
         "window",
         "external",
         {"close popup1",
          "POPUP {\"window\":\"popup1\",\"url\":\"about:blank\",\"action\":\"external\"}"}},
        {"popup1",
         "https://w/",
         "window",
         "deny",
         {"close popup1",
          "POPUP {\"window\":\"popup1\",\"url\":\"https://w/\",\"action\":\"deny\"}"}},
    };
    for (const auto& c : cases) {
        FakeEffects fx;
        PopupQueries q(fx);
        const std::string id = q.ask(c.popup, "main", c.url, c.policy);
        EXPECT_EQ(id, "p1");
        // The timer must come before the question, since a question is sent only once its timer
        // runs. The assert also guards the two indexed reads that follow.
        ASSERT_EQ(fx.done.size(), 2u);
        EXPECT_EQ(fx.done[0], "timer 400");
        EXPECT_EQ(fx.done[1], popupq_line("p1", c.popup, "main", c.url, c.policy));
        fx.done.clear();
        q.answer(id, c.answer);
        // The first fake timer is 101. Its kill leads every list, so the timeout is cancelled
        // before any outcome takes effect.
        std::vector<std::string> expected{"kill 101"};
        expected.insert(expected.end(), c.effects.begin(), c.effects.end());
        EXPECT_EQ(fx.done, expected) << c.popup << " " << c.url << " " << c.answer;
        EXPECT_TRUE(fx.live.empty());
        EXPECT_EQ(q.pending(), 0u);
        EXPECT_EQ(q.live_timers(), 0u);

        // A late answer, an answer for another id, and the old timer's id do nothing.
        fx.done.clear();
        q.answer(id, "window");
        q.answer("p2", "external");
        // On Windows, killing a timer does not remove a WM_TIMER already in the queue, so an old
        // id can still arrive after the answer.
        q.on_timer(101);
        EXPECT_TRUE(fx.done.empty()) << c.answer;
    }
}

// With no answer the policy given to ask decides, by the same rules as an unrecognised answer:
// "popup" without a window goes external, and popup4 is shown.
TEST(PopupQueries, SilenceResolvesWithTheQuestionsOwnPolicy) {
    const struct {
        const char* popup;
        const char* policy;
        std::vector<std::string> effects;
    } cases[] = {
        {"-",
         "external",
         {"shell https://x/",
          "POPUP {\"window\":null,\"url\":\"https://x/\",\"action\":\"external\"}"}},
        {"-",
         "popup",
         {"shell https://x/",
          "POPUP {\"window\":null,\"url\":\"https://x/\",\"action\":\"external\"}"}},
        {"-", "deny", {"POPUP {\"window\":null,\"url\":\"https://x/\",\"action\":\"deny\"}"}},
        {"popup4",
         "window",
         {"show popup4",
          "POPUP {\"window\":\"popup4\",\"url\":\"https://x/\",\"action\":\"window\"}"}},
    };
    for (const auto& c : cases) {
        FakeEffects fx;
        PopupQueries q(fx);
        const std::string id = q.ask(c.popup, "side", "https://x/", c.policy);
        fx.done.clear();
        q.on_timer(999); // not one of its timers
        EXPECT_TRUE(fx.done.empty());
        // No "kill" entry is expected on this path; the effects begin with the outcome itself.
        q.on_timer(101);
        EXPECT_EQ(fx.done, c.effects) << c.policy;
        EXPECT_EQ(q.pending(), 0u);
        fx.done.clear();
        q.answer(id, "external");
        EXPECT_TRUE(fx.done.empty()) << "an answer after the timeout is ignored";
    }
}

// Three questions hold timers 101, 102 and 103. Settling the second by answer and the third by
// timeout must leave the first open, so neither the order of asking nor the way of settling ties
// them together.
TEST(PopupQueries, QuestionsCountUpAndStayApart) {
    FakeEffects fx;
    PopupQueries q(fx);
    EXPECT_EQ(q.ask("-", "main", "https://a/", "external"), "p1");
    EXPECT_EQ(q.ask("popup1", "main", "https://b/", "window"), "p2");
    EXPECT_EQ(q.ask("-", "main", "https://c/", "external"), "p3");
    EXPECT_EQ(q.pending(), 3u);
    fx.done.clear();
    q.answer("p2", "deny");
    q.on_timer(103); // p3's timer
    EXPECT_EQ(fx.done, (std::vector<std::string>{
                           "kill 102",
                           "close popup1",
                           R"(POPUP {"window":"popup1","url":"https://b/","action":"deny"})",
                           "shell https://c/",
                           R"(POPUP {"window":null,"url":"https://c/","action":"external"})",
                       }));
    EXPECT_EQ(q.pending(), 1u);
    fx.done.clear();
    // The list starts with the kill of timer 101, so only its last entry, the report, is compared.
    q.answer("p1", "deny");
    EXPECT_EQ(fx.done.back(), R"(POPUP {"window":null,"url":"https://a/","action":"deny"})");
}

// decide_now starts no timer, sends no question and leaves nothing pending. A custom scheme is
// reported as external but never handed to the shell.
TEST(PopupQueries, ARequestWithoutWindowOrQuestionGoesExternalAtOnce) {
    for (const char* url : {"https://x/", "custom:thing"}) {
        FakeEffects fx;
        PopupQueries q(fx);
        q.decide_now(url);
        std::vector<std::string> expected;
        if (is_web_url(url)) expected.push_back(std::string("shell ") + url);
        expected.push_back(popup_line(std::nullopt, url, PopupAction::external));
        EXPECT_EQ(fx.done, expected) << url;
        EXPECT_EQ(q.pending(), 0u);
    }
}

// No timer, no wait: the policy decides at once, as silence would, and no
// question goes out that could never be answered.
TEST(PopupQueries, ATimerThatCouldNotStartDecidesAtOnce) {
    class NoTimers final : public PopupEffects {
      public:
        std::vector<std::string> done;
        // Zero means the timer did not start, as with Windows' SetTimer.
        TimerId start_timer(unsigned) override { return 0; }
        // Recorded so that an attempt to kill the timer that never started would break the
        // comparison.
        void kill_timer(TimerId) override { done.push_back("kill"); }
        void send(const std::string& line) override { done.push_back(line); }
        void open_external(const std::string& url) override { done.push_back("shell " + url); }
        void show_window(const std::string& id) override { done.push_back("show " + id); }
        void close_window(const std::string& id) override { done.push_back("close " + id); }
    };
    const struct {
        const char* popup;
        const char* policy;
        std::vector<std::string> effects;
    } cases[] = {
        {"-",
         "external",
         {"shell https://x/", R"(POPUP {"window":null,"url":"https://x/","action":"external"})"}},
        {"-", "deny", {R"(POPUP {"window":null,"url":"https://x/","action":"deny"})"}},
        {"popup1",
         "window",
         {"show popup1", R"(POPUP {"window":"popup1","url":"https://x/","action":"window"})"}},
    };
    for (const auto& c : cases) {
        NoTimers fx;
        PopupQueries q(fx);
        // The empty id tells the caller that nothing is left to answer; the outcome has already
        // gone out by the time ask returns.
        EXPECT_EQ(q.ask(c.popup, "main", "https://x/", c.policy), "") << c.policy;
        EXPECT_EQ(fx.done, c.effects) << c.policy;
        EXPECT_EQ(q.pending(), 0u);
        EXPECT_EQ(q.live_timers(), 0u);
        fx.done.clear();
        q.answer("p1", "external");
        // Zero is what the failed start returned, so it must not have been stored as the id of a
        // waiting question.
        q.on_timer(0);
        EXPECT_TRUE(fx.done.empty()) << c.policy;
    }
}

// A popup window can go away before its question is decided (its page, the
// user or WINCLOSE closed it), or lose its browser before or after it was
// shown; each is reported once, as what really happened.
TEST(PopupQueries, ClosedOrBrowserlessPopupsAreReportedAsWhatHappened) {
    const std::string shown = R"(POPUP {"window":"popup1","url":"https://w/","action":"window"})";
    const std::string denied = R"(POPUP {"window":"popup1","url":"https://w/","action":"deny"})";
    const std::string external =
        R"(POPUP {"window":"popup1","url":"https://w/","action":"external"})";
    // Closing while asked is reported as a denial, without a close effect because the window is
    // already gone. A browser failure while asked, or after showing, sends the URL to the shell,
    // closes the window and reports external; after showing, that follows the earlier window
    // report. Closing a shown popup adds no report. Later events for a settled popup do nothing,
    // which is why several step lists carry extra ones at the end.
    const struct {
        const char* name;
        std::vector<std::string> steps; // answer:<text>, timer, closed, failed
        std::vector<std::string> effects;
    } cases[] = {
        {"closed while asked", {"closed", "answer:window", "timer"}, {"kill 101", denied}},
        {"closed, then answered external",
         {"closed", "answer:external", "failed"},
         {"kill 101", denied}},
        {"browser failed while asked",
         {"failed", "answer:window"},
         {"kill 101", "shell https://w/", "close popup1", external}},
        {"shown, then the browser failed",
         {"answer:window", "failed", "closed", "failed"},
         {"kill 101", "show popup1", shown, "shell https://w/", "close popup1", external}},
        {"shown by silence, then the browser failed",
         {"timer", "failed"},
         {"show popup1", shown, "shell https://w/", "close popup1", external}},
        {"shown, then closed by its page",
         {"answer:window", "closed", "failed"},
         {"kill 101", "show popup1", shown}},
        {"denied, then closed",
         {"answer:deny", "closed", "failed"},
         {"kill 101", "close popup1", denied}},
    };
    for (const auto& c : cases) {
        FakeEffects fx;
        PopupQueries q(fx);
        // This question becomes p1 with timer 101, the names the steps use; the next becomes p2
        // with timer 102.
        q.ask("popup1", "main", "https://w/", "window");
        // Another popup's question is left alone throughout.
        q.ask("popup2", "main", "https://other/", "window");
        fx.done.clear();
        for (const std::string& step : c.steps) {
            if (step == "timer")
                q.on_timer(101);
            else if (step == "closed")
                q.window_closed("popup1");
            else if (step == "failed")
                q.browser_failed("popup1");
            else
                q.answer("p1", step.substr(step.find(':') + 1));
        }
        EXPECT_EQ(fx.done, c.effects) << c.name;
        // The one still pending is popup2's, which no step may touch.
        EXPECT_EQ(q.pending(), 1u) << c.name;
        EXPECT_EQ(q.shown(), 0u) << c.name << ": a closed popup is forgotten";
        fx.done.clear();
        // "-" marks a request without a window and is not a window id, so neither call may match
        // or settle anything.
        q.window_closed("-");
        q.browser_failed("-");
        q.answer("p2", "deny");
        // The exact list proves two things: the "-" calls recorded nothing, and popup2's question
        // still had its own timer and could be answered normally.
        EXPECT_EQ(fx.done,
                  (std::vector<std::string>{
                      "kill 102", "close popup2",
                      R"(POPUP {"window":"popup2","url":"https://other/","action":"deny"})"}))
            << c.name;
    }
}

} // namespace
} // namespace zelkor::popups
