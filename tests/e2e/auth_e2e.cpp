// AUTH through the real launcher. Plain Wine has no user consent verifier, so
// AUTH is refused there; with the stand-in verifier registered in the prefix the
// whole path runs: the availability check, the prompt posted back to the UI
// thread, and the verification, both completing on a thread of the stand-in.
// The stand-in records every call and the prompt's message, and completes each
// operation as the test's script says.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <map>

#include "launched_app.h"
#include "services/notifications/notify_text.h"
#include "runtime_standin.h"

using namespace peer;

namespace {

const std::vector<std::wstring> kVerifierClass = {
    L"Windows.Security.Credentials.UI.UserConsentVerifier"};

const std::string kVerified = "{\"ok\":true}";
const std::string kRefused = "{\"ok\":false}";

// A launcher without a main window whose stand-in verifier records into a file
// of the test's own and holds verifications until the test's event is set.
class ConsentApp : public LaunchedApp {
  public:
    explicit ConsentApp(const std::string& label)
        : LaunchedApp(label), record(scratch_folder(label) + L"consent.log"),
          release_name_("zelkor-consent-" + label + "-" + std::to_string(GetCurrentProcessId())) {}

    void start(std::map<std::string, std::string> env = {}) {
        release_.reset(CreateEventW(nullptr, FALSE, FALSE, widen(release_name_).c_str()));
        ASSERT_TRUE(release_);
        env["ZELKOR_CONSENT_RECORD"] = narrow(record.path());
        env["ZELKOR_CONSENT_RELEASE"] = release_name_;
        ASSERT_NO_FATAL_FAILURE(LaunchedApp::start(
            {.title = L"Consent test", .env = std::move(env), .main_window = false}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }

    // The rules the stand-in reads when its next operations start, one a line,
    // fields TAB-separated and escaped.
    void script(const std::vector<Record>& rules) {
        std::string text;
        for (const Record& rule : rules) {
            std::string line;
            for (const std::string& field : rule)
                line += (line.empty() ? "" : "\t") + zelkor::notifications::escape_reply(field);
            text += line + "\n";
        }
        ASSERT_TRUE(write_file(record.path() + L".script", text));
    }

    // Sends the AUTH line and waits for its GOT; the reply's JSON, or nothing
    // at the deadline.
    std::optional<std::string> auth(const std::string& id, const std::string& line) {
        const std::size_t first = lines.size();
        EXPECT_TRUE(wire.write_line(line)) << line;
        return reply_of(id, first);
    }
    std::optional<std::string> reply_of(const std::string& id, std::size_t first = 0) {
        std::vector<std::string> got;
        const std::string head = "GOT " + id + " ";
        wait_until([&] { return !(got = lines.starting_with(head, first)).empty(); });
        if (got.empty()) return std::nullopt;
        return got.front().substr(head.size());
    }
    std::size_t replies_to(const std::string& id) {
        return lines.starting_with("GOT " + id + " ").size();
    }

    // The messages of every prompt shown so far, in order.
    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const Record& r : record.matching({"verify"}))
            out.push_back(r.size() > 1 ? r[1] : "");
        return out;
    }

    // Lets one held verification complete.
    bool release() { return SetEvent(release_.get()) != FALSE; }

    RecordFile record;

  private:
    std::string release_name_;
    // Made before the launcher starts; the stand-in opens the same event.
    zelkor::UniqueHandle release_;
};

class Consent : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(verifier_.ready()) << "cannot register the stand-in"; }
    RuntimeClasses verifier_{"ZELKOR_TEST_CONSENT_STANDIN", kVerifierClass};
};

TEST(ConsentWithoutVerifier, WineHasNoVerifierSoAuthIsRefused) {
    RuntimeClasses::remove(kVerifierClass);
    ConsentApp a("consent-none");
    ASSERT_NO_FATAL_FAILURE(a.start());
    EXPECT_EQ(a.auth("n1", "AUTH n1 Sign in"), kRefused) << a.lines.text();
    EXPECT_EQ(a.auth("n2", "AUTH n2"), kRefused) << a.lines.text();
    EXPECT_TRUE(a.record.text().empty()) << "the stand-in was reached";
    a.quit();
}

TEST_F(Consent, OnlyAVerifiedUserIsAcceptedAndThePromptShowsTheReason) {
    struct Row {
        const char* label;
        std::vector<Record> script;
        std::string line;
        std::string reply;
        std::optional<std::string> prompt; // none: no prompt may be shown
    };
    const Row rows[] = {
        {"available and verified",
         {},
         "AUTH r1 Sign in to the vault",
         kVerified,
         "Sign in to the vault"},
        {"no reason", {}, "AUTH r2", kVerified, "authenticate"},
        {"escaped tab and line break",
         {},
         "AUTH r3 one\\ttwo\\nthree",
         kVerified,
         "one\ttwo\nthree"},
        {"prompt cancelled", {{"verify", "c1", "2", "0"}}, "AUTH r4 c1", kRefused, "c1"},
        {"verification failed", {{"verify", "c2", "3", "0"}}, "AUTH r5 c2", kRefused, "c2"},
        {"result Canceled", {{"verify", "c3", "1", "6"}}, "AUTH r6 c3", kRefused, "c3"},
        {"result not readable", {{"verify", "c4", "1", "x"}}, "AUTH r7 c4", kRefused, "c4"},
        {"not configured for the user",
         {{"availability", "1", "2"}},
         "AUTH r8 u1",
         kRefused,
         std::nullopt},
        {"no device", {{"availability", "1", "1"}}, "AUTH r9 u2", kRefused, std::nullopt},
        {"availability check cancelled",
         {{"availability", "2", "0"}},
         "AUTH r10 u3",
         kRefused,
         std::nullopt},
        {"availability not readable",
         {{"availability", "1", "x"}},
         "AUTH r11 u4",
         kRefused,
         std::nullopt},
        {"availability put_Completed fails",
         {{"fail", "availability"}},
         "AUTH r12 u5",
         kRefused,
         std::nullopt},
        {"verification put_Completed fails",
         {{"fail", "verification"}},
         "AUTH r13 v1",
         kRefused,
         "v1"},
    };
    ConsentApp a("consent-table");
    ASSERT_NO_FATAL_FAILURE(a.start());
    std::vector<std::string> expected_prompts;
    int n = 0;
    for (const Row& r : rows) {
        const std::string id = "r" + std::to_string(++n);
        ASSERT_NO_FATAL_FAILURE(a.script(r.script));
        EXPECT_EQ(a.auth(id, r.line), r.reply) << r.label << "\n" << a.lines.text();
        if (r.prompt) expected_prompts.push_back(*r.prompt);
        EXPECT_EQ(a.prompts(), expected_prompts) << r.label << "\n" << a.record.text();
    }
    // Every availability check was asked for, one an AUTH.
    EXPECT_EQ(a.record.matching({"check"}).size(), std::size(rows)) << a.record.text();
    ASSERT_NO_FATAL_FAILURE(a.script({}));
    EXPECT_EQ(a.auth("last", "AUTH last"), kVerified);
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(a.replies_to("r" + std::to_string(i)), 1u) << "r" << i << "\n" << a.lines.text();
    a.quit();
}

TEST_F(Consent, TwoRequestsInFlightAreAnsweredIndependently) {
    ConsentApp a("consent-two");
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(a.script({{"hold", "first"}, {"verify", "second", "2", "0"}}));
    a.send("AUTH h1 first");
    ASSERT_TRUE(a.record.wait_record({"held", "first"})) << a.record.text();
    // The second is cancelled while the first still waits for its user.
    EXPECT_EQ(a.auth("h2", "AUTH h2 second"), kRefused) << a.lines.text();
    EXPECT_EQ(a.replies_to("h1"), 0u) << a.lines.text();
    ASSERT_TRUE(a.release());
    EXPECT_EQ(a.reply_of("h1"), kVerified) << a.lines.text();
    EXPECT_EQ(a.prompts(), (std::vector<std::string>{"first", "second"})) << a.record.text();
    a.quit();
}

TEST_F(Consent, OperationsCompletingTwiceAnswerOnceAndPromptOnce) {
    struct Row {
        const char* label;
        std::vector<Record> script;
        std::string message;
        std::string reply;
    };
    const Row rows[] = {
        {"verified", {{"twice"}}, "again", kVerified},
        {"cancelled", {{"twice"}, {"verify", "no", "2", "0"}}, "no", kRefused},
        {"unavailable", {{"twice"}, {"availability", "1", "2"}}, "", kRefused},
    };
    ConsentApp a("consent-twice");
    ASSERT_NO_FATAL_FAILURE(a.start());
    int n = 0;
    for (const Row& r : rows) {
        const std::string id = "t" + std::to_string(++n);
        ASSERT_NO_FATAL_FAILURE(a.script(r.script));
        const std::string line = "AUTH " + id + (r.message.empty() ? "" : " " + r.message);
        EXPECT_EQ(a.auth(id, line), r.reply) << r.label << "\n" << a.lines.text();
        // The operation that answers has been completed a second time.
        const Record second = r.message.empty()
                                  ? Record{"completed", "availability", "", "2"}
                                  : Record{"completed", "verification", r.message, "2"};
        ASSERT_TRUE(a.record.wait_record(second)) << r.label << "\n" << a.record.text();
    }
    // A later request's reply comes after anything the second completions sent.
    ASSERT_NO_FATAL_FAILURE(a.script({}));
    EXPECT_EQ(a.auth("later", "AUTH later"), kVerified);
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(a.replies_to("t" + std::to_string(i)), 1u) << "t" << i << "\n" << a.lines.text();
    // The availability check completing twice prompted once.
    EXPECT_EQ(a.prompts(), (std::vector<std::string>{"again", "no", "authenticate"}))
        << a.record.text();
    a.quit();
}

// Where the verifier has the desktop form (Windows 11) the prompt belongs to
// the launcher's owner window, the host window here; without it (Windows 10)
// the prompt has no window.
TEST_F(Consent, ThePromptBelongsToTheOwnerWindowWhereTheDesktopFormExists) {
    for (const bool desktop_form : {true, false}) {
        SCOPED_TRACE(desktop_form ? "with the desktop form" : "without it");
        ConsentApp a(desktop_form ? "consent-window" : "consent-no-window");
        std::map<std::string, std::string> env;
        if (!desktop_form) env["ZELKOR_CONSENT_NO_INTEROP"] = "1";
        ASSERT_NO_FATAL_FAILURE(a.start(env));
        const HWND owner = a.launcher->wait_window(L"ZelkorHost", L"Consent test");
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(a.auth("w1", "AUTH w1 Unlock"), kVerified) << a.lines.text();
        const auto prompts = a.record.matching({"verify"});
        ASSERT_EQ(prompts.size(), 1u) << a.record.text();
        char handle[32];
        std::snprintf(handle, sizeof handle, "0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(owner)));
        const Record expected =
            desktop_form ? Record{"verify", "Unlock", handle} : Record{"verify", "Unlock"};
        EXPECT_EQ(prompts[0], expected);
        a.quit();
    }
}

} // namespace
