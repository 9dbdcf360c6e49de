// The dispatcher of the normal mode against the real launcher under Wine: the
// answers given on the reader thread, lines that must be ignored, and QUIT.
#include <gtest/gtest.h>

#include "launched_app.h"

using namespace peer;

namespace {

// Each test builds its own instance, so every case talks to a freshly started launcher and no
// state carries over between tests.
struct Runtime : LaunchedApp {
    Runtime() : LaunchedApp("dispatch") {}

    // Must run before the first send: it consumes the theme line, so the next line read is the
    // reply to the test's own request. Its assertions only return from this method, hence the
    // ASSERT_NO_FATAL_FAILURE around each call.
    void connect() {
        ASSERT_NO_FATAL_FAILURE(
            start({.page = L"page.html", .title = L"Dispatch test", .main_window = false}));
        ASSERT_TRUE(next_line().starts_with("SYS theme ")) << "start-up ends with the theme report";
    }
    // On a timeout this returns a placeholder holding the launcher's stderr instead of failing, so
    // the caller's comparison fails and prints it.
    std::string next_line() {
        auto line = wire.read_line(kPatience);
        return line ? *line : "<no line in time; stderr: " + launcher->stderr_text() + ">";
    }
};

TEST(ReaderAnswers, UnsupportedAiAndLoginAreAnsweredAtOnce) {
    // The reply repeats the word after the command, up to the next space: "RECORD r3 start now"
    // gives "GOT r3". "OSA " has an empty id, hence two spaces after GOT. AI takes its id after
    // the subcommand, and non-ASCII bytes come back unchanged.
    const struct {
        std::string line, reply;
    } cases[] = {
        {"OSA r1 x", "GOT r1 " + kUnsupportedReply},
        {"OSA ", "GOT  " + kUnsupportedReply},
        {"OCR r2", "GOT r2 " + kUnsupportedReply},
        {"RECORD r3 start now", "GOT r3 " + kUnsupportedReply},
        {"WINCTRL r4 list", "GOT r4 " + kUnsupportedReply},
        {"PICKCOLOR r5", "GOT r5 " + kUnsupportedReply},
        {"SPOTLIGHT r6 query", "GOT r6 " + kUnsupportedReply},
        {"AI available q2", "GOT q2 {\"status\":\"unsupported\"}"},
        {"AI summarize q3 some text", "GOT q3 {\"ok\":false,\"error\":\"not built in\"}"},
        {"LOGIN l1", "GOT l1 {\"status\":\"unsupported\"}"},
        {"OSA caf\xc3\xa9 x", "GOT caf\xc3\xa9 " + kUnsupportedReply},
    };
    Runtime rt;
    ASSERT_NO_FATAL_FAILURE(rt.connect());
    for (const auto& c : cases) {
        rt.send(c.line);
        EXPECT_EQ(rt.next_line(), c.reply) << "for " << c.line;
    }
    rt.send("QUIT");
    EXPECT_EQ(rt.launcher->wait(kPatience), 0u);
}

// Nothing answers an ignored line, so the first reply after them must be the
// one for the marker request; the launcher must also still be running.
TEST(ReaderAnswers, UnknownAndMalformedLinesGetNoReply) {
    // Near misses of real commands: wrong case, a trailing space or carriage return, a missing id,
    // or a menu line outside its block.
    const std::string ignored[] = {
        "HELLO x",  "osa r0 lower case",     "QUIT\r",       "QUIT ",     "AI available", "TITLE@w",
        "RET c1 0", "ITEM outside\ta block", "SEP",          "MENU File", "SECRET s1",    "GET g1",
        "DLG d1",   std::string(20000, 'A'), "\xff\xfe\x01", "GOT r1 {}", "TITLE hello",
    };
    Runtime rt;
    ASSERT_NO_FATAL_FAILURE(rt.connect());
    for (const auto& line : ignored)
        rt.send(line);
    rt.send("OSA marker1");
    EXPECT_EQ(rt.next_line(), "GOT marker1 " + kUnsupportedReply);

    // Inside a builder block every other command still works.
    rt.send("MENUBEGIN");
    rt.send("MENU File");
    // The reply is read before MENUEND is sent, which shows that an open block does not hold it
    // back.
    rt.send("AI available inblock");
    EXPECT_EQ(rt.next_line(), "GOT inblock {\"status\":\"unsupported\"}");
    rt.send("MENUEND");
    rt.send("QUIT");
    EXPECT_EQ(rt.launcher->wait(kPatience), 0u);
    EXPECT_EQ(rt.launcher->stderr_text(), "");
}

TEST(Quit, QuitEndsTheLauncherWithCode0AndNoMoreReplies) {
    Runtime rt;
    ASSERT_NO_FATAL_FAILURE(rt.connect());
    rt.send("QUIT");
    EXPECT_EQ(rt.launcher->wait(kPatience), 0u);
    EXPECT_TRUE(rt.wire.wait_closed(kPatience)) << "the launcher's end of the pipe stayed open";
}

TEST(PipeLock, FailureIsReportedOnStandardErrorWithoutAReply) {
    Runtime rt;
    ASSERT_NO_FATAL_FAILURE(rt.connect());
    // The test creates no pipe of this name, so the launcher has nothing to open.
    const std::string name = "\\\\.\\pipe\\zelkor-dispatch-absent";
    rt.send("PIPELOCK " + name);
    rt.send("OSA after");
    EXPECT_EQ(rt.next_line(), "GOT after " + kUnsupportedReply); // PIPELOCK itself sent nothing
    // Polled because stderr is separate from the wire: the reply to OSA does not prove that this
    // text has arrived yet.
    EXPECT_TRUE(wait_until([&] {
        return rt.launcher->stderr_text().find("launcher: PIPELOCK " + name + " failed (2)\n") !=
               std::string::npos;
    })) << "stderr: "
        << rt.launcher->stderr_text();
    rt.send("QUIT");
    EXPECT_EQ(rt.launcher->wait(kPatience), 0u);
}

} // namespace
