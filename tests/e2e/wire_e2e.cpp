// The wire transport of the normal mode: connecting, HELLO, line framing, the
// end of the connection and PIPELOCK, against the real launcher under Wine.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "launched_app.h"

using namespace peer;

namespace {

// A runtime: serves the wire pipe and starts the launcher in normal mode on it.
struct Runtime : LaunchedApp {
    Runtime() : LaunchedApp("wire") {}

    static AppOptions options(std::map<std::string, std::string> env) {
        env.emplace("ZELKOR_TEST_MARK", "present");
        // The transport needs no browser.
        return {.page = L"page.html",
                .title = L"Wire test",
                .env = std::move(env),
                .main_window = false};
    }
    void connect(std::map<std::string, std::string> env = {}) { start(options(std::move(env))); }
    bool stderr_has(const std::string& text, Duration limit = kPatience) {
        return wait_until([&] { return launcher->stderr_text().find(text) != std::string::npos; },
                          limit);
    }
    // Lines are handled in order, so once a PIPELOCK failure for `marker` shows up on
    // standard error every earlier line has been through the reader. `more` goes
    // out in the same write, after the marker's line.
    void sync(const std::string& marker, const std::string& more = "") {
        const std::string name = "\\\\.\\pipe\\zelkor-absent-" + marker;
        ASSERT_TRUE(wire.write("PIPELOCK " + name + "\n" + more));
        ASSERT_TRUE(stderr_has("launcher: PIPELOCK " + name + " failed ("))
            << "stderr: " << launcher->stderr_text();
    }
    std::optional<std::string> env_value(const std::string& name) {
        auto env = environment_of(launcher->handle());
        EXPECT_TRUE(env) << "cannot read the launcher's environment";
        for (const auto& entry : env.value_or(std::vector<std::string>{}))
            if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
        return std::nullopt;
    }
};

TEST(Hello, TokenOf127BytesIsSentThenRemovedFromTheEnvironment) {
    const std::string token(127, 't');
    Runtime rt;
    rt.connect({{"ZELKOR_PIPE_TOKEN", token}});
    EXPECT_EQ(rt.wire.read_line(), "HELLO " + token);
    rt.sync("hello-127");
    EXPECT_EQ(rt.env_value("ZELKOR_TEST_MARK"), "present"); // the reading works
    EXPECT_EQ(rt.env_value("ZELKOR_PIPE_TOKEN"), std::nullopt);
    ASSERT_TRUE(rt.wire.write_line("QUIT"));
    EXPECT_EQ(rt.launcher->wait(), 0u);
    EXPECT_EQ(rt.launcher->stderr_text().find(token), std::string::npos);
}

TEST(Hello, TokenOf128BytesIsNeitherSentNorRemoved) {
    const std::string token(128, 'u');
    Runtime rt;
    rt.connect({{"ZELKOR_PIPE_TOKEN", token}, {"ZELKOR_LAUNCHER_DEBUG", "1"}});
    rt.sync("hello-128");
    EXPECT_EQ(rt.wire.read_line(), "SYS theme light") << "no HELLO without a valid token";
    EXPECT_EQ(rt.env_value("ZELKOR_PIPE_TOKEN"), token);
    EXPECT_EQ(rt.launcher->stderr_text().find(token), std::string::npos);
}

TEST(Hello, NoTokenNoHello) {
    Runtime rt;
    rt.connect(); // the harness removes any token the launcher would inherit
    rt.sync("hello-none");
    EXPECT_EQ(rt.wire.read_line(), "SYS theme light");
}

TEST(Framing, LinesInOneReadAndOneLineOverSeveralReads) {
    Runtime rt;
    rt.connect();
    ASSERT_TRUE(rt.wire.write("PIPELOCK \\\\.\\pipe\\zelkor-absent-a\nPIPELOCK "
                              "\\\\.\\pipe\\zelkor-absent-b\n"));
    // The split line's start goes out with a marker line, and the rest only once the
    // marker has been handled: the reader has read the start by then, so the line
    // comes together over several reads.
    rt.sync("framing-start", "PIPE");
    ASSERT_TRUE(rt.wire.write("LOCK \\\\.\\pipe\\zelkor-absent-spl"));
    ASSERT_TRUE(rt.wire.write("it\n"));
    const std::string long_name = "\\\\.\\pipe\\zelkor-absent-" + std::string(9000, 'L');
    ASSERT_TRUE(rt.wire.write_line("PIPELOCK " + long_name));
    rt.sync("framing-end");

    const std::string err = rt.launcher->stderr_text();
    const auto a = err.find("zelkor-absent-a failed");
    const auto b = err.find("zelkor-absent-b failed");
    ASSERT_NE(a, std::string::npos) << err;
    ASSERT_NE(b, std::string::npos) << err;
    EXPECT_LT(a, b);
    EXPECT_NE(err.find("launcher: PIPELOCK \\\\.\\pipe\\zelkor-absent-split failed ("),
              std::string::npos);
    EXPECT_EQ(err.find("zelkor-absent-spl failed"), std::string::npos);
    EXPECT_NE(err.find("PIPELOCK " + long_name + " failed ("), std::string::npos);
}

TEST(Framing, CarriageReturnAndEmptyLinesAreNotCommands) {
    Runtime rt;
    rt.connect();
    ASSERT_TRUE(rt.wire.write("QUIT\r\n\n\nquit\nQUIT \n"));
    rt.sync("still-alive");
    EXPECT_EQ(rt.launcher->wait(0ms), std::nullopt) << "the launcher quit on a non-QUIT line";
    ASSERT_TRUE(rt.wire.write_line("QUIT"));
    EXPECT_EQ(rt.launcher->wait(), 0u);
}

TEST(Connection, RuntimeClosingItsEndExits0) {
    Runtime rt;
    rt.connect();
    ASSERT_TRUE(rt.wire.write("PIPELOCK \\\\.\\pipe\\zelkor-partial")); // no LF: discarded
    rt.wire.disconnect();
    EXPECT_EQ(rt.launcher->wait(), 0u);
    EXPECT_EQ(rt.launcher->stderr_text().find("zelkor-partial"), std::string::npos);
}

TEST(Connection, BusyServerIsWaitedFor) {
    Runtime rt;
    const std::wstring name = widen(rt.wire.name());
    zelkor::UniqueFile squatter(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(squatter);
    ASSERT_TRUE(rt.wire.accept());
    rt.launch(Runtime::options({{"ZELKOR_PIPE_TOKEN", "after-busy"}}));
    // Start-up makes the temporary folder current just before it connects.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    ASSERT_TRUE(wait_until([&] { return current_folder_of(rt.launcher->handle()) == temp; }))
        << "the launcher never reached the connection";
    // From there the pipe stays busy for more than one of the launcher's waits for it.
    Sleep(1500);
    EXPECT_EQ(rt.launcher->wait(0ms), std::nullopt) << "the launcher gave up on a busy pipe";
    squatter.reset();
    rt.wire.disconnect();
    ASSERT_TRUE(rt.wire.accept());
    EXPECT_EQ(rt.wire.read_line(), "HELLO after-busy");
}

TEST(Connection, NobodyServingExits1AfterTheRetries) {
    const std::string name = unique_pipe_name("unserved");
    Process launcher(launcher_command({L"page.html", widen(name)}));
    EXPECT_EQ(launcher.wait(60s), 1u);
    EXPECT_EQ(launcher.stderr_text(), "launcher: cannot connect to " + name + "\n");
}

std::string dacl_text(HANDLE pipe) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        nullptr, nullptr, &sd) != ERROR_SUCCESS)
        return "<unreadable>";
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    std::string out = text ? narrow(text) : "<unconvertible>";
    LocalFree(text);
    LocalFree(sd);
    return out;
}

std::string own_sid_text() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    zelkor::UniqueHandle owned(token);
    char buf[256];
    DWORD size = sizeof buf;
    GetTokenInformation(token, TokenUser, buf, size, &size);
    LPWSTR text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf)->User.Sid, &text);
    std::string out = text ? narrow(text) : "";
    LocalFree(text);
    return out;
}

TEST(PipeLock, LocksDownAPipeOfTheSameUser) {
    Runtime rt;
    rt.connect();
    PipeServer locked(unique_pipe_name("locked"), 1, WRITE_DAC | READ_CONTROL);
    ASSERT_TRUE(locked.valid());
    const std::string before = dacl_text(locked.handle());
    ASSERT_TRUE(rt.wire.write_line("PIPELOCK " + locked.name()));
    ASSERT_TRUE(locked.accept()) << "the launcher did not open the pipe";
    ASSERT_TRUE(locked.wait_closed()) << "the launcher kept the pipe open";
    rt.sync("after-lock");

    const std::string after = dacl_text(locked.handle());
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("(D;;GA;;;NU)"), std::string::npos) << after;
    EXPECT_NE(after.find("(A;;GA;;;" + own_sid_text() + ")"), std::string::npos) << after;
    EXPECT_NE(after.find("(A;;GA;;;SY)"), std::string::npos) << after;
    EXPECT_EQ(rt.launcher->stderr_text().find(locked.name()), std::string::npos)
        << rt.launcher->stderr_text();
}

TEST(PipeLock, MissingPipeReportsTheWindowsError) {
    Runtime rt;
    rt.connect();
    ASSERT_TRUE(rt.wire.write_line("PIPELOCK \\\\.\\pipe\\zelkor-never-there"));
    EXPECT_TRUE(rt.stderr_has("launcher: PIPELOCK \\\\.\\pipe\\zelkor-never-there failed (2)\n"))
        << rt.launcher->stderr_text();
}

} // namespace
