// NOTIFY through the real launcher. With stand-in toast classes registered in
// the prefix the toast path runs: the stand-in records the XML, the notifier's
// app id, Show and every release, and raises Activated on demand from a thread
// of its own. Without them (plain Wine has no toast classes) NOTIFY takes the
// balloon on the tray icon.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "launched_app.h"
#include "runtime_standin.h"
#include "services/notifications/notify_text.h"
#include "wire/wire_text.h"

using namespace peer;

namespace {

const std::vector<std::wstring> kToastClasses = {
    L"Windows.Data.Xml.Dom.XmlDocument",
    L"Windows.UI.Notifications.ToastNotification",
    L"Windows.UI.Notifications.ToastNotificationManager",
};

// The stand-in classes registered for as long as the owner lives.
class ToastClasses : public RuntimeClasses {
  public:
    ToastClasses() : RuntimeClasses("ZELKOR_TEST_TOAST_STANDIN", kToastClasses) {}
};

// A launcher without a main window whose stand-in toasts record into a file of
// the test's own and are activated through its event.
class ToastApp : public LaunchedApp {
  public:
    explicit ToastApp(const std::string& label)
        : LaunchedApp(label), record_(scratch_folder(label) + L"toasts.log"),
          trigger_name_("zelkor-toast-" + label + "-" + std::to_string(GetCurrentProcessId())) {}

    void start(std::map<std::string, std::string> env = {}) {
        trigger_.reset(CreateEventW(nullptr, FALSE, FALSE, widen(trigger_name_).c_str()));
        ASSERT_TRUE(trigger_);
        env["ZELKOR_TOAST_RECORD"] = narrow(record_.path());
        env["ZELKOR_TOAST_TRIGGER"] = trigger_name_;
        ASSERT_NO_FATAL_FAILURE(LaunchedApp::start(
            {.title = L"Toast test", .env = std::move(env), .main_window = false}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }

    std::vector<Record> records() const { return record_.records(); }
    std::vector<Record> matching(const Record& prefix) const { return record_.matching(prefix); }
    std::optional<Record> wait_record(const Record& prefix) const {
        return record_.wait_record(prefix);
    }
    std::string record_text() const { return record_.text(); }

    // Raises Activated on toast `toast` ("t1", ...) with these arguments and,
    // when given, the text typed into its reply box; the stand-in's record of
    // it (the number of handlers it ran).
    std::optional<Record> activate(const std::string& toast, const std::string& arguments,
                                   const std::optional<std::string>& reply) {
        const auto escape = zelkor::notifications::escape_reply;
        std::string request = toast + "\t" + escape(arguments);
        if (reply) request += "\t" + escape(*reply);
        const std::size_t before = matching({"activated", toast}).size();
        EXPECT_TRUE(write_file(record_.path() + L".request", request + "\n"));
        if (!SetEvent(trigger_.get())) return std::nullopt;
        std::optional<Record> done;
        wait_until([&] {
            const auto lines = matching({"activated", toast});
            if (lines.size() > before) done = lines.back();
            return done.has_value();
        });
        return done;
    }

  private:
    RecordFile record_;
    std::string trigger_name_;
    // Made before the launcher starts; the stand-in opens the same event.
    zelkor::UniqueHandle trigger_;
};

// The launcher's icon in the notification area, asked of the shell itself:
// modifying nothing on it succeeds only while it is there. Icons of other
// programs on the display never answer for it.
bool tray_icon_present(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = 1;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

constexpr UINT kTrayCallback = 0x8002;

// The owner window without a main window: the hidden host window.
HWND owner_of(const ToastApp& a) {
    return a.launcher->wait_window(L"ZelkorHost", L"Toast test");
}

std::string toast_xml(const std::string& texts, const std::string& rest) {
    return "<toast><visual><binding template=\"ToastGeneric\">" + texts + "</binding></visual>" +
           rest + "</toast>";
}

const std::string kSilent = "<audio silent=\"true\"/>";
const std::string kTwoButtons =
    "[{\"id\":\"b1\",\"title\":\"Open\"},"
    "{\"id\":\"b2\",\"title\":\"Answer\",\"reply\":true,\"placeholder\":\"Type here\"}]";

class Toasts : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(classes_.ready()) << "cannot register the stand-in"; }
    ToastClasses classes_;
};

TEST_F(Toasts, XmlReachesTheRuntimeShownForTheAppId) {
    struct Row {
        const char* label;
        std::string line;
        std::string xml;
    };
    const Row rows[] = {
        {"title only", "NOTIFY n1\tHello", toast_xml("<text>Hello</text>", kSilent)},
        {"escaped texts", "NOTIFY n2\tT\ta & b < c\t\"d\" > 'e'\t1",
         toast_xml("<text>T</text><text>a &amp; b &lt; c</text>"
                   "<text>&quot;d&quot; &gt; &apos;e&apos;</text>",
                   "")},
        {"two buttons, the second a reply", "NOTIFY n3\tT\t\t\t0\t" + kTwoButtons,
         toast_xml("<text>T</text>",
                   "<actions><input id=\"reply\" type=\"text\" placeHolderContent=\"Type here\"/>"
                   "<action content=\"Open\" arguments=\"action:b1\"/>"
                   "<action content=\"Answer\" arguments=\"action:b2\" hint-inputId=\"reply\"/>"
                   "</actions>" +
                       kSilent)},
        {"actions unescaped", "NOTIFY n4\tT\t\t\t1\t[{\"id\":\"x\\\\\"y\",\"title\":\"a\\tb\"}]",
         toast_xml("<text>T</text>",
                   "<actions><action content=\"a\tb\" arguments=\"action:x&quot;y\"/></actions>")},
    };
    ToastApp a("toast-xml");
    ASSERT_NO_FATAL_FAILURE(a.start());
    int n = 0;
    for (const Row& r : rows) {
        const std::string toast = "t" + std::to_string(++n);
        a.send(r.line);
        const auto made = a.wait_record({"toast", toast});
        ASSERT_TRUE(made && made->size() == 3) << r.label << "\n" << a.record_text();
        EXPECT_EQ((*made)[2], r.xml) << r.label;
        EXPECT_TRUE(a.wait_record({"show", toast, "0x00000000"})) << r.label;
    }
    // One notifier per toast, each for the app id made from the title.
    const auto notifiers = a.matching({"notifier"});
    ASSERT_EQ(notifiers.size(), std::size(rows)) << a.record_text();
    for (const Record& r : notifiers)
        EXPECT_EQ(r, (Record{"notifier", "zelkor.Toasttest"}));
    EXPECT_TRUE(a.matching({"released"}).empty()) << a.record_text();
    EXPECT_TRUE(a.lines.starting_with("NOTIFY").empty()) << a.lines.text();
    a.quit();
}

// The toast schema takes five actions at most: the runtime is given the first
// five buttons, and the debug switch says what was left out.
TEST_F(Toasts, MoreThanFiveButtonsKeepTheFirstFive) {
    ToastApp a("toast-many");
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_LAUNCHER_DEBUG", "1"}}));
    std::string buttons = "[", actions;
    for (int i = 1; i <= 7; ++i) {
        const std::string id = "b" + std::to_string(i);
        buttons += std::string(i > 1 ? "," : "") + "{\"id\":\"" + id + "\"" +
                   (i == 7 ? ",\"reply\":true" : "") + "}";
        if (i <= 5) actions += "<action content=\"" + id + "\" arguments=\"action:" + id + "\"/>";
    }
    buttons += "]";
    a.send("NOTIFY m1\tT\t\t\t1\t" + buttons);
    const auto made = a.wait_record({"toast", "t1"});
    ASSERT_TRUE(made && made->size() == 3) << a.record_text();
    EXPECT_EQ((*made)[2], toast_xml("<text>T</text>", "<actions>" + actions + "</actions>"));
    EXPECT_TRUE(a.wait_record({"show", "t1", "0x00000000"})) << a.record_text();
    a.quit();
    EXPECT_NE(a.launcher->stderr_text().find("toast m1: kept the first 5 buttons, left out 2\n"),
              std::string::npos)
        << a.launcher->stderr_text();
}

TEST_F(Toasts, ActivationSendsClickOrAction) {
    struct Row {
        const char* label;
        std::string arguments;
        std::optional<std::string> reply;
        std::string event;
    };
    const Row rows[] = {
        {"reply button", "action:b2", "Hi", "NOTIFYACTION n1\tb2\tHi"},
        {"line break and tab escaped", "action:b2", "one\ntwo\tthree\\",
         "NOTIFYACTION n1\tb2\tone\\ntwo\\tthree\\\\"},
        {"button without a box", "action:b1", std::nullopt, "NOTIFYACTION n1\tb1\t"},
        {"body", "", std::nullopt, "NOTIFYCLICK n1"},
    };
    ToastApp a("toast-activate");
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.send("NOTIFY n1\tT\t\t\t0\t" + kTwoButtons);
    ASSERT_TRUE(a.wait_record({"show", "t1", "0x00000000"})) << a.record_text();
    for (const Row& r : rows) {
        const std::size_t mark = a.lines.size();
        const auto fired = a.activate("t1", r.arguments, r.reply);
        ASSERT_TRUE(fired) << r.label << "\n" << a.record_text();
        EXPECT_EQ(*fired, (Record{"activated", "t1", "1"})) << r.label;
        EXPECT_TRUE(a.lines.wait_for(r.event, mark)) << r.label << "\n" << a.lines.text();
    }
    a.quit();
}

TEST_F(Toasts, TheThirtyThirdToastReleasesTheFirst) {
    ToastApp a("toast-live");
    ASSERT_NO_FATAL_FAILURE(a.start());
    for (int i = 1; i <= 32; ++i)
        a.send("NOTIFY x" + std::to_string(i) + "\tToast " + std::to_string(i));
    ASSERT_TRUE(a.wait_record({"show", "t32"})) << a.record_text();
    EXPECT_TRUE(a.matching({"released"}).empty()) << a.record_text();
    a.send("NOTIFY x33\tToast 33");
    ASSERT_TRUE(a.wait_record({"released", "t1"})) << a.record_text();
    EXPECT_EQ(a.matching({"released"}).size(), 1u) << a.record_text();
    ASSERT_TRUE(a.wait_record({"show", "t33", "0x00000000"})) << a.record_text();
    // The released toast took its handler along; the others still answer.
    const auto gone = a.activate("t1", "", std::nullopt);
    ASSERT_TRUE(gone) << a.record_text();
    EXPECT_EQ(*gone, (Record{"activated", "t1", "0"}));
    const std::size_t mark = a.lines.size();
    const auto kept = a.activate("t2", "", std::nullopt);
    ASSERT_TRUE(kept) << a.record_text();
    EXPECT_EQ(*kept, (Record{"activated", "t2", "1"}));
    EXPECT_TRUE(a.lines.wait_for("NOTIFYCLICK x2", mark)) << a.lines.text();
    EXPECT_TRUE(a.lines.starting_with("NOTIFYCLICK x1").empty()) << a.lines.text();
    a.quit();
}

TEST(Balloons, WithoutToastClassesNotifyShowsTheBalloonOnTheTrayIcon) {
    RuntimeClasses::remove(kToastClasses);
    ToastApp a("balloon");
    ASSERT_NO_FATAL_FAILURE(a.start());
    const HWND owner = owner_of(a);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(tray_icon_present(owner));
    a.send("NOTIFY b1\tTitle\tBody\tSub\t0\t" + kTwoButtons);
    EXPECT_TRUE(wait_until([&] { return tray_icon_present(owner); })) << "no tray icon\n"
                                                                      << a.launcher->stderr_text();
    // A click on the balloon reports the last notification, whichever it was.
    struct Click {
        const char* line;
        const char* event;
    };
    const Click clicks[] = {
        {nullptr, "NOTIFYCLICK b1"},
        {"NOTIFY b2\tSecond", "NOTIFYCLICK b2"},
    };
    int n = 0;
    for (const Click& c : clicks) {
        // Once read, NOTIFY waits in the owner window's queue ahead of the click.
        if (c.line) a.send(c.line);
        a.reader_barrier("m" + std::to_string(++n));
        const std::size_t mark = a.lines.size();
        ASSERT_TRUE(PostMessageW(owner, kTrayCallback, 1, NIN_BALLOONUSERCLICK));
        EXPECT_TRUE(a.lines.wait_for(c.event, mark)) << a.lines.text();
    }
    EXPECT_TRUE(a.record_text().empty()) << "the toast classes were reached";
    a.quit();
}

TEST_F(Toasts, AFailingShowFallsBackToTheBalloon) {
    ToastApp a("toast-fails");
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_TOAST_FAIL_SHOW", "1"}}));
    const HWND owner = owner_of(a);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(tray_icon_present(owner));
    a.send("NOTIFY f1\tTitle\tBody");
    ASSERT_TRUE(a.wait_record({"show", "t1", "0x80004005"})) << a.record_text();
    // What the failed path made is let go at once.
    EXPECT_TRUE(a.wait_record({"released", "t1"})) << a.record_text();
    EXPECT_TRUE(wait_until([&] { return tray_icon_present(owner); })) << "no balloon icon";
    const std::size_t mark = a.lines.size();
    ASSERT_TRUE(PostMessageW(owner, kTrayCallback, 1, NIN_BALLOONUSERCLICK));
    EXPECT_TRUE(a.lines.wait_for("NOTIFYCLICK f1", mark)) << a.lines.text();
    a.quit();
}

} // namespace
