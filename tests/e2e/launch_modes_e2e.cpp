// The one-shot launch modes, run against the real launcher under Wine.
#include <gtest/gtest.h>

#include "peer.h"

using namespace peer;

namespace {

std::wstring probe() {
    return probe_exe();
}

// An empty optional never equals a number, so a run that yields no exit code fails the callers'
// comparison with 0u or 1u as well.
std::optional<DWORD> run_launcher(const std::vector<std::wstring>& args,
                                  const LaunchOptions& options = {}, std::string* err = nullptr,
                                  std::string* out = nullptr, Duration limit = kPatience) {
    Process p(launcher_command(args), options);
    EXPECT_TRUE(p.started());
    auto code = p.wait(limit);
    // Read after the wait, since the launcher may write until it ends.
    if (err) *err = p.stderr_text();
    if (out) *out = p.stdout_text();
    return code;
}

// Whether `process` runs the probe program (compared by file name, case aside).
bool runs_probe(HANDLE process) {
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    // A failed query, such as a path too long for the buffer, counts as another program, and the
    // caller then skips its wait.
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) return false;
    const std::wstring image(path, size), wanted = probe();
    const auto name_of = [](const std::wstring& p) {
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole
        // string is taken as the name.
        std::wstring name = p.substr(p.find_last_of(L"\\/") + 1);
        for (auto& c : name)
            c = towlower(c);
        return name;
    };
    return name_of(image) == name_of(wanted);
}

TEST(Usage, TooFewOperandsPrintUsageAndExit1) {
    const std::string program = narrow(launcher_exe());
    const std::string expected =
        "usage: " + program + " <html-file-or-url> <pipe-name> [title] [WxH] [version]\n       " +
        program + " --embed-icon <exe> <png>\n";
    // No operand, one of the two required, and a mode without its program all end in the same
    // text.
    for (const auto& args :
         std::vector<std::vector<std::wstring>>{{}, {L"page.html"}, {L"--spawn"}}) {
        std::string err;
        EXPECT_EQ(run_launcher(args, {}, &err), 1u);
        EXPECT_EQ(err, expected);
    }
}

TEST(Spawn, StartsTheChildDetachedWithItsArgumentsIntact) {
    const std::wstring dir = scratch_folder("spawn");
    const std::wstring out = dir + L"args.txt";
    // Hard cases for Windows command-line quoting: a blank, a backslash right before the closing
    // quote, an empty argument, a quote inside and doubled backslashes. Unless it is doubled, the
    // last backslash of the second one would escape its closing quote.
    const std::vector<std::wstring> tricky = {L"two words", L"C:\\dir with space\\", L"",
                                              L"quote\"d", L"back\\\\slashes\\"};
    std::vector<std::wstring> args = {L"--spawn", probe(), L"args-out", out};
    args.insert(args.end(), tricky.begin(), tricky.end());
    std::string err;
    EXPECT_EQ(run_launcher(args, {}, &err), 0u);
    EXPECT_EQ(err, "");
    std::string expected;
    for (const auto& a : tricky)
        expected += narrow(a) + "\n";
    // The child is detached and may write after the launcher has exited, so the file is polled.
    // The --run test below can read its file at once.
    ASSERT_TRUE(wait_until([&] { return read_file(out) == expected; }))
        << "child wrote: " << read_file(out);
}

TEST(Spawn, MissingProgramExits1) {
    EXPECT_EQ(run_launcher({L"--spawn", L"C:\\no\\such\\program.exe"}), 1u);
}

TEST(Run, ReturnsTheChildsExitCodeAndPassesArguments) {
    EXPECT_EQ(run_launcher({L"--run", probe(), L"exit", L"7"}), 7u);
    EXPECT_EQ(run_launcher({L"--run", probe(), L"exit", L"0"}), 0u);

    const std::wstring out = scratch_folder("run") + L"args.txt";
    // The empty argument shows up as an empty line, and the last one as the UTF-8 bytes of its two
    // characters.
    EXPECT_EQ(run_launcher({L"--run", probe(), L"args-out", out, L"x y\\", L"", L"\u00e9 \u4e2d"}),
              0u);
    EXPECT_EQ(read_file(out),
              "x y\\\n\n\xc3\xa9 \xe4\xb8\xad\n"); // written before the child exited
}

// Here the child's own code is passed on, so a program that cannot be started gets 127, the
// shells' code for a command not found, instead of the 1 that --spawn gives.
TEST(Run, MissingProgramExits127) {
    EXPECT_EQ(run_launcher({L"--run", L"C:\\no\\such\\program.exe"}), 127u);
}

TEST(Run, ChildSharesTheLaunchersStandardOutput) {
    std::string out;
    EXPECT_EQ(
        run_launcher({L"--run", probe(), L"stdout", L"hello from the child"}, {}, nullptr, &out),
        0u);
    EXPECT_EQ(out, "hello from the child");
}

TEST(Run, WhatTheChildLeavesRunningDiesWithTheLauncher) {
    const std::wstring pid_file = scratch_folder("job") + L"grandchild.pid";
    EXPECT_EQ(run_launcher({L"--run", probe(), L"sleeper", pid_file}), 0u);
    // The leading 0 keeps stoul from throwing on an empty file: it then yields 0, which the next
    // line reports, while "01234" still reads as 1234.
    const DWORD pid = std::stoul("0" + read_file(pid_file));
    ASSERT_NE(pid, 0u);
    // SYNCHRONIZE is for the wait below, the query right for the image name that runs_probe asks
    // for.
    zelkor::UniqueHandle grandchild(
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    // Already gone is fine too; so is a process of another test that took the
    // freed id meanwhile (Wine reuses ids at once).
    if (grandchild && runs_probe(grandchild.get())) {
        EXPECT_EQ(WaitForSingleObject(grandchild.get(), static_cast<DWORD>(kPatience.count())),
                  WAIT_OBJECT_0)
            << "the grandchild outlived the launcher's job";
    }
}

// Serves one instance-pipe client and returns the line it wrote.
struct InstanceServer {
    PipeServer pipe{unique_pipe_name("instance")};
    std::optional<std::string> receive() {
        // An empty answer differs from every expected line, so a client that never connects fails
        // the test.
        if (!pipe.accept()) return std::nullopt;
        return pipe.read_line();
    }
};

TEST(Open, HandsTheRightLineToARunningInstance) {
    // Without an operand the instance is only activated. A URL is sent alone, dropping what
    // follows it, and a path gets its backslashes escaped for JSON.
    const struct {
        std::vector<std::wstring> extra;
        std::string line;
    } cases[] = {
        {{}, "{\"activate\":true}"},
        {{L"C:\\x.txt"}, "{\"paths\":[\"C:\\\\x.txt\"]}"},
        {{L"https://a/b", L"ignored"}, "{\"url\":\"https://a/b\"}"},
        {{L"C://windows"}, "{\"paths\":[\"C://windows\"]}"}, // looks like a URL, exists as a folder
    };
    for (const auto& c : cases) {
        InstanceServer server;
        ASSERT_TRUE(server.pipe.valid());
        // This program does not exist, so exit code 0 shows that the line went to the running
        // instance and no app had to be started.
        std::vector<std::wstring> args = {L"--open", widen(server.pipe.name()), L"C:\\no\\app.exe"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        // Not through run_launcher, which would wait for the exit while this thread still has to
        // accept the connection.
        Process launcher(launcher_command(args));
        EXPECT_EQ(server.receive(), c.line);
        EXPECT_EQ(launcher.wait(), 0u);
    }
}

TEST(Open, StartsTheAppOnceAndDeliversWhenItServes) {
    const std::wstring dir = scratch_folder("open-start");
    const std::string pipe = unique_pipe_name("late-instance");
    LaunchOptions options;
    // The launcher's environment passes on to the app it starts, which is how the probe learns
    // which pipe to serve and where to write.
    options.set_env = {{"PROBE_STARTED", narrow(dir + L"started.txt")},
                       {"PROBE_SERVE_PIPE", pipe},
                       {"PROBE_SERVE_OUT", narrow(dir + L"received.txt")}};
    EXPECT_EQ(run_launcher({L"--open", widen(pipe), probe(), L"C:\\doc.txt"}, options), 0u);
    EXPECT_TRUE(wait_until([&] { return !read_file(dir + L"received.txt").empty(); }));
    EXPECT_EQ(read_file(dir + L"received.txt"), "{\"paths\":[\"C:\\\\doc.txt\"]}\n");
    EXPECT_EQ(read_file(dir + L"started.txt"), "started\n");
}

TEST(Open, NobodyServesExits1AfterStartingTheAppOnce) {
    const std::wstring dir = scratch_folder("open-none");
    LaunchOptions options;
    options.set_env = {{"PROBE_STARTED", narrow(dir + L"started.txt")}};
    // If this were inherited from the test's own environment, the probe would serve a pipe after
    // all.
    options.unset_env = {"PROBE_SERVE_PIPE"};
    // The launcher keeps trying for a while after starting the app, so this run has a time limit
    // of its own.
    EXPECT_EQ(run_launcher({L"--open", widen(unique_pipe_name("nobody")), probe()}, options,
                           nullptr, nullptr, 60s),
              1u);
    // The app is started detached: it may still be on its way.
    EXPECT_TRUE(wait_until([&] { return !read_file(dir + L"started.txt").empty(); }));
    EXPECT_EQ(read_file(dir + L"started.txt"), "started\n");
}

TEST(Open, AppThatCannotStartExits1) {
    EXPECT_EQ(run_launcher({L"--open", widen(unique_pipe_name("nobody")), L"C:\\no\\app.exe"}), 1u);
}

TEST(Handoff, DeliversTheRawLine) {
    InstanceServer server;
    // Unlike --open, this mode neither interprets nor wraps its argument: the text arrives as
    // given, blank and accented letter included.
    const std::wstring line = L"{\"custom\": \"as given\"} \u00e9";
    Process launcher(launcher_command({L"--handoff", widen(server.pipe.name()), line}));
    EXPECT_EQ(server.receive(), narrow(line));
    EXPECT_EQ(launcher.wait(), 0u);
}

TEST(Handoff, NobodyServesExits1) {
    EXPECT_EQ(run_launcher({L"--handoff", widen(unique_pipe_name("nobody")), L"x"}), 1u);
}

} // namespace
