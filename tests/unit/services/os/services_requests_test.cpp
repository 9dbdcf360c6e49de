// The plain side of SECRET, LOGIN, POWER, SOUND and SHELL: what each reads from
// its line and the exact reply texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/os/service_requests.h"
#include "wire/menu_blocks.h"
#include "wire/wire_text.h"

namespace {

using namespace zelkor::services;
using zelkor::wire::match_command;
using zelkor::wire::MenuBuilder;

// The request record of a whole wire line, as the reader thread cuts it.
std::optional<ServiceRequest> request_of(const std::string& line) {
    const MenuBuilder builder;
    const auto args = match_command(line, builder);
    if (!args) return std::nullopt;
    return service_request(*args);
}

TEST(SecretRequest, FieldsAreUnescapedExceptTheOp) {
    const struct {
        const char* line;
        const char* op;
        const char* service;
        const char* account;
        const char* value;
        const char* target;
    } cases[] = {
        {"SECRET s1 set\tmail\tann\tpw", "set", "mail", "ann", "pw", "mail/ann"},
        {"SECRET s1 set\tsvc\\tx\tline\\nbreak\ta\\tb\\nc\\\\d", "set", "svc\tx", "line\nbreak",
         "a\tb\nc\\d", "svc\tx/line\nbreak"},
        // The op is compared as sent: an escaped op is another op.
        {"SECRET s1 g\\et\tsvc\tacc", "g\\et", "svc", "acc", "", "svc/acc"},
        {"SECRET s1 get", "get", "", "", "", "/"},
        {"SECRET s1 del\t\t", "del", "", "", "", "/"},
        {"SECRET s1 set\ta/b\tc", "set", "a/b", "c", "", "a/b/c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto request = request_of(c.line);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->reply_id, "s1");
        const SecretRequest secret = secret_request(request->text);
        EXPECT_EQ(secret.op, c.op);
        EXPECT_EQ(secret.service, c.service);
        EXPECT_EQ(secret.account, c.account);
        EXPECT_EQ(secret.value, c.value);
        EXPECT_EQ(secret_target(secret), c.target);
    }
}

TEST(SecretRequest, LinesWithoutTheReplySeparatorAreDropped) {
    for (const char* line : {"SECRET s1", "SECRET ", "POWER p1", "SHELL x", "LOGIN"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(request_of(line));
    }
}

TEST(SecretReplies, SizeLimitAndTexts) {
    EXPECT_FALSE(secret_too_large_reply(0));
    EXPECT_FALSE(secret_too_large_reply(kSecretLimit));
    EXPECT_EQ(secret_too_large_reply(kSecretLimit + 1),
              "{\"ok\":false,\"error\":\"secret too large: 2561 bytes (Windows Credential "
              "Manager allows 2560)\"}");
    EXPECT_EQ(secret_too_large_reply(100000),
              "{\"ok\":false,\"error\":\"secret too large: 100000 bytes (Windows Credential "
              "Manager allows 2560)\"}");

    EXPECT_EQ(secret_value_reply(std::nullopt), "{\"ok\":true,\"value\":null}");
    EXPECT_EQ(secret_value_reply(""), "{\"ok\":true,\"value\":\"\"}");
    EXPECT_EQ(secret_value_reply("a\tb\n\"c\"\\"),
              "{\"ok\":true,\"value\":\"a\\tb\\n\\\"c\\\"\\\\\"}");
    EXPECT_EQ(secret_value_reply("caf\xc3\xa9"), "{\"ok\":true,\"value\":\"caf\xc3\xa9\"}");

    EXPECT_EQ(credential_write_failed_reply(1312),
              "{\"ok\":false,\"error\":\"credential write failed (1312)\"}");
    EXPECT_EQ(credential_write_failed_reply(4294967295ul),
              "{\"ok\":false,\"error\":\"credential write failed (4294967295)\"}");
}

TEST(LoginItem, ExecutableNameDecidesWhatMayStartAtLogin) {
    const struct {
        const char* path;
        const char* name;
        bool supported;
    } cases[] = {
        {"C:\\Apps\\Notes\\Notes.exe", "notes.exe", true},
        {"C:\\tools\\zkr.exe", "zkr.exe", false},
        {"C:\\tools\\ZKR.EXE", "zkr.exe", false},
        {"/opt/bin/Zkr.Exe", "zkr.exe", false},
        {"D:/mixed\\dir/ZKR.exe", "zkr.exe", false},
        {"zkr.exe", "zkr.exe", false},
        {"C:\\zkr.exe\\app.exe", "app.exe", true},
        {"C:\\tools\\zkr.exe.bak", "zkr.exe.bak", true},
        {"C:\\tools\\my zkr.exe", "my zkr.exe", true},
        // Only ASCII letters fold: É stays as its bytes.
        {"C:\\\xc3\x89TUDE.EXE", "\xc3\x89tude.exe", true},
        {"C:\\folder\\", "", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(executable_name(c.path), c.name);
        EXPECT_EQ(can_be_login_item(c.path), c.supported);
    }
}

TEST(LoginItem, RequestValueAndReplies) {
    const auto request = request_of("LOGIN l1 set 1\tC:\\\\a b\\\\App.exe");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->reply_id, "l1");
    const LoginRequest login = login_request(request->text);
    EXPECT_EQ(login.op, "set 1");
    EXPECT_EQ(login.path, "C:\\a b\\App.exe");
    EXPECT_EQ(login_value_name("My Notes"), "zelkor-My Notes");
    EXPECT_EQ(login_value_data(login.path), "\"C:\\a b\\App.exe\"");

    EXPECT_EQ(login_request("get").path, "");
    EXPECT_EQ(login_reply(LoginStatus::enabled), "{\"status\":\"enabled\"}");
    EXPECT_EQ(login_reply(LoginStatus::disabled), "{\"status\":\"disabled\"}");
    EXPECT_EQ(login_reply(LoginStatus::unsupported), "{\"status\":\"unsupported\"}");
}

TEST(PowerRequest, OnlyOnKeepsAwakeAndOnlyOneKeepsTheDisplay) {
    const struct {
        const char* text;
        bool system;
        bool display;
    } cases[] = {
        {"on", true, false},      {"on\t1", true, true},     {"on\t0", true, false},
        {"on\t1 ", true, false},  {"on\t11", true, false},   {"off\t1", false, false},
        {"off", false, false},    {"", false, false},        {"ON\t1", false, false},
        {"on \t1", false, false}, {"\ton\t1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PowerRequest power = power_request(c.text);
        EXPECT_EQ(power.system, c.system);
        EXPECT_EQ(power.display, c.display);
    }
}

TEST(SoundRequest, GrammarGivesAReplyIdEvenWhenEmpty) {
    const struct {
        const char* line;
        const char* reply_id;
        const char* name;
    } cases[] = {
        {"SOUND", "", ""},
        {"SOUND ", "", ""},
        {"SOUND s1", "s1", ""},
        {"SOUND s1 SystemAsterisk", "s1", "SystemAsterisk"},
        {"SOUND s1 C:\\\\media\\\\ding one.wav", "s1", "C:\\media\\ding one.wav"},
        {"SOUND s1 a\\tb", "s1", "a\tb"},
        {"SOUND  beep", "", "beep"},
        {"SOUND s1 ", "s1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const MenuBuilder builder;
        const auto args = match_command(c.line, builder);
        ASSERT_TRUE(args);
        const SoundRequest sound = sound_request(*args);
        EXPECT_EQ(sound.reply_id, c.reply_id);
        EXPECT_EQ(sound.name, c.name);
    }
    // An empty reply id still answers, with two spaces after GOT.
    EXPECT_EQ(zelkor::wire::got_line("", ok_reply(true)), "GOT  {\"ok\":true}");
}

TEST(ShellRequest, OpTargetAndOpenError) {
    const auto request = request_of("SHELL h1 reveal\tC:\\\\dir\\\\a\\tb.txt\textra");
    ASSERT_TRUE(request);
    const ShellRequest shell = shell_request(request->text);
    EXPECT_EQ(shell.op, "reveal");
    EXPECT_EQ(shell.target, "C:\\dir\\a\tb.txt");
    EXPECT_EQ(shell_request("trash").target, "");

    EXPECT_EQ(cannot_open_reply(2), "{\"ok\":false,\"error\":\"cannot open (2)\"}");
    EXPECT_EQ(cannot_open_reply(0), "{\"ok\":false,\"error\":\"cannot open (0)\"}");
    EXPECT_EQ(cannot_open_reply(-5), "{\"ok\":false,\"error\":\"cannot open (-5)\"}");
    EXPECT_EQ(ok_reply(false), "{\"ok\":false}");
}

// A trash that the shell reports as done but aborted (the user kept what the
// bin could not take) is no success.
TEST(ShellRequest, TrashReplySaysWhatHappened) {
    const struct {
        int result;
        bool aborted;
        const char* reply;
    } cases[] = {
        {0, false, "{\"ok\":true}"},
        {0, true, "{\"ok\":false,\"error\":\"cancelled\"}"},
        {0x78, false, "{\"ok\":false,\"error\":\"trash failed\"}"},
        {0x78, true, "{\"ok\":false,\"error\":\"trash failed\"}"},
        {-1, false, "{\"ok\":false,\"error\":\"trash failed\"}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trash_reply(c.result, c.aborted), c.reply) << c.result << " " << c.aborted;
}

} // namespace
