// SECRET, LOGIN, POWER, SOUND and SHELL through the real launcher (no main
// window: the host window owns what the shell shows). This test process reads
// back what the launcher left in the prefix (credentials, the Run key, the
// trash) and removes it again.
//
// The program's HOME (ZELKOR_TEST_SERVICES_HOME, a Unix path) is a scratch
// folder of its own, so the ALSA null device of its .asoundrc gives Wine one
// audio endpoint; the launcher inherits it.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincred.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "launched_app.h"
#include "url_recorder.h"

using namespace peer;

namespace {

// A launcher without a main window, answering one request at a time.
struct Services : LaunchedApp {
    explicit Services(const std::string& label) : LaunchedApp(label) {}

    void start(const std::map<std::string, std::string>& env = {}) {
        ASSERT_NO_FATAL_FAILURE(
            LaunchedApp::start({.title = widen(kTitle), .env = env, .main_window = false}));
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    // The reply to `line`, whose reply id is `id`.
    std::string ask(const std::string& line, const std::string& id) {
        EXPECT_TRUE(wire.write_line(line)) << line;
        const auto reply = wire.read_line();
        if (!reply) {
            ADD_FAILURE() << "no reply to " << line << "\n" << launcher->stderr_text();
            return {};
        }
        const std::string head = "GOT " + id + " ";
        if (!reply->starts_with(head)) {
            ADD_FAILURE() << "to " << line << " came " << *reply;
            return {};
        }
        return reply->substr(head.size());
    }

    static constexpr const char* kTitle = "Services OS test";
};

// The runtime escapes tabs, line breaks and backslashes in unescaped fields.
std::string wire_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// ---- SECRET ----

struct StoredSecret {
    std::string blob;
    std::wstring user;
    DWORD persist = 0;
};

// The generic credential as another program reads it; nothing when absent.
std::optional<StoredSecret> read_credential(const std::wstring& target, DWORD* error = nullptr) {
    PCREDENTIALW found = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &found)) {
        if (error) *error = GetLastError();
        return std::nullopt;
    }
    StoredSecret s{std::string(reinterpret_cast<const char*>(found->CredentialBlob),
                               found->CredentialBlobSize),
                   found->UserName ? found->UserName : L"", found->Persist};
    CredFree(found);
    return s;
}

// Removes the test's credentials from the prefix whatever the test did.
struct CredentialCleanup {
    std::vector<std::wstring> targets;
    ~CredentialCleanup() {
        for (const auto& t : targets)
            CredDeleteW(t.c_str(), CRED_TYPE_GENERIC, 0);
    }
};

TEST(Secret, SetGetDeleteRoundTripReadBackByAnotherProgram) {
    const std::string service = "zelkor-e2e-" + std::to_string(GetCurrentProcessId());
    CredentialCleanup cleanup;
    struct Case {
        const char* label;
        std::string account;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"plain", "ann@example.test", "p\xc3\xa4ss w\"ord\\"},
        {"tab and line break", "tabs", "line one\tcol\nline two\r\n"},
        {"at the limit", "big", std::string(2560, 'x')},
        {"empty", "empty", ""},
    };
    Services a("secret");
    ASSERT_NO_FATAL_FAILURE(a.start());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string target = service + "/" + c.account;
        cleanup.targets.push_back(widen(target));
        const std::string id = "s" + std::to_string(++n);
        EXPECT_EQ(a.ask("SECRET " + id + " set\t" + service + "\t" + wire_escape(c.account) + "\t" +
                            wire_escape(c.value),
                        id),
                  "{\"ok\":true}");
        const auto stored = read_credential(widen(target));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->blob, c.value);
        EXPECT_EQ(stored->user, widen(c.account));
        EXPECT_EQ(stored->persist, DWORD{CRED_PERSIST_LOCAL_MACHINE});

        std::string expected_json = "\"";
        for (char ch : c.value)
            expected_json += ch == '\t'   ? std::string("\\t")
                             : ch == '\n' ? std::string("\\n")
                             : ch == '\r' ? std::string("\\r")
                             : ch == '"'  ? std::string("\\\"")
                             : ch == '\\' ? std::string("\\\\")
                                          : std::string(1, ch);
        expected_json += "\"";
        EXPECT_EQ(
            a.ask("SECRET g" + id + " get\t" + service + "\t" + wire_escape(c.account), "g" + id),
            "{\"ok\":true,\"value\":" + expected_json + "}");
        EXPECT_EQ(
            a.ask("SECRET d" + id + " del\t" + service + "\t" + wire_escape(c.account), "d" + id),
            "{\"ok\":true}");
        DWORD error = 0;
        EXPECT_FALSE(read_credential(widen(target), &error));
        EXPECT_EQ(error, DWORD{ERROR_NOT_FOUND});
    }
    a.quit();
}

TEST(Secret, RefusalsAndSecretsNeverSet) {
    const std::string service = "zelkor-e2e-refusal-" + std::to_string(GetCurrentProcessId());
    CredentialCleanup cleanup{{widen(service + "/big"), widen(service + "/never")}};
    Services a("secret-refusals");
    ASSERT_NO_FATAL_FAILURE(a.start());
    // Wine itself would store 2561 bytes: the refusal is the launcher's own.
    EXPECT_EQ(a.ask("SECRET r1 set\t" + service + "\tbig\t" + std::string(2561, 'y'), "r1"),
              "{\"ok\":false,\"error\":\"secret too large: 2561 bytes (Windows Credential "
              "Manager allows 2560)\"}");
    EXPECT_FALSE(read_credential(widen(service + "/big")));

    EXPECT_EQ(a.ask("SECRET r2 get\t" + service + "\tnever", "r2"), "{\"ok\":true,\"value\":null}");
    EXPECT_EQ(a.ask("SECRET r3 del\t" + service + "\tnever", "r3"), "{\"ok\":true}");
    for (const char* op : {"copy", "GET", "get ", ""}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(a.ask("SECRET r4 " + std::string(op) + "\t" + service + "\tnever", "r4"),
                  "{\"ok\":false,\"error\":\"unknown op\"}");
    }
    // Without the space after the reply id the line is dropped; the next request
    // is the next reply.
    EXPECT_EQ(a.ask("SECRET r5\nSECRET r6 get\t" + service + "\tnever", "r6"),
              "{\"ok\":true,\"value\":null}");
    a.quit();
}

// ---- LOGIN ----

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring login_value_name() {
    return L"zelkor-" + widen(Services::kTitle);
}

// The Run value as the test reads it: its type and text; nothing when absent.
std::optional<std::pair<DWORD, std::wstring>> run_value() {
    DWORD type = 0, bytes = 0;
    const std::wstring name = login_value_name();
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     text.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return std::pair{type, text};
}

struct RunValueCleanup {
    ~RunValueCleanup() {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, login_value_name().c_str());
    }
};

TEST(Login, TheAppsOwnExecutableStartsAtLoginUntilSwitchedOff) {
    RunValueCleanup cleanup;
    const std::string exe = narrow(launcher_exe());
    ASSERT_FALSE(exe.empty());
    Services a("login");
    ASSERT_NO_FATAL_FAILURE(a.start());
    const std::string unsupported = "{\"status\":\"unsupported\"}";
    EXPECT_EQ(a.ask("LOGIN l1 get\t" + wire_escape(exe), "l1"), "{\"status\":\"disabled\"}");

    EXPECT_EQ(a.ask("LOGIN l2 set 1\t" + wire_escape(exe), "l2"), "{\"status\":\"enabled\"}");
    const auto value = run_value();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->first, DWORD{REG_SZ});
    EXPECT_EQ(value->second, L"\"" + widen(exe) + L"\"");
    EXPECT_EQ(a.ask("LOGIN l3 get\t" + wire_escape(exe), "l3"), "{\"status\":\"enabled\"}");

    EXPECT_EQ(a.ask("LOGIN l4 set 0\t" + wire_escape(exe), "l4"), "{\"status\":\"disabled\"}");
    EXPECT_FALSE(run_value());
    EXPECT_EQ(a.ask("LOGIN l5 get\t" + wire_escape(exe), "l5"), "{\"status\":\"disabled\"}");
    // Switching off what is off is still off.
    EXPECT_EQ(a.ask("LOGIN l6 set 0\t" + wire_escape(exe), "l6"), "{\"status\":\"disabled\"}");
    EXPECT_EQ(a.ask("LOGIN l7 enable\t" + wire_escape(exe), "l7"), unsupported);
    EXPECT_FALSE(run_value());
    a.quit();
}

TEST(Login, GenericRuntimeEmptyPathAndTheShortFormAreUnsupported) {
    RunValueCleanup cleanup;
    Services a("login-unsupported");
    ASSERT_NO_FATAL_FAILURE(a.start());
    const std::string unsupported = "{\"status\":\"unsupported\"}";
    for (const char* path : {"C:\\\\tools\\\\zkr.exe", "C:/tools/ZKR.EXE", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(a.ask("LOGIN u1 set 1\t" + std::string(path), "u1"), unsupported);
        EXPECT_FALSE(run_value());
        EXPECT_EQ(a.ask("LOGIN u2 get\t" + std::string(path), "u2"), unsupported);
    }
    // The reader thread answers the short form at once, the whole rest its id.
    EXPECT_EQ(a.ask("LOGIN abc", "abc"), unsupported);
    a.quit();
}

// ---- POWER ----

TEST(Power, EveryModeAnswersOk) {
    Services a("power");
    ASSERT_NO_FATAL_FAILURE(a.start());
    // SetThreadExecutionState changes nothing Wine shows: the replies are the check.
    for (const char* args : {"on\t1", "on", "off", "on\t0", "sleep"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(a.ask("POWER p1 " + std::string(args), "p1"), "{\"ok\":true}");
    }
    a.quit();
}

// ---- SOUND ----

// A valid 0.1 s mono 8 kHz 8-bit PCM WAV file.
std::string tiny_wav() {
    const std::uint32_t samples = 800;
    std::string w;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
        w += static_cast<char>(v & 0xff);
        w += static_cast<char>(v >> 8);
    };
    w += "RIFF";
    u32(36 + samples);
    w += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    w += "data";
    u32(samples);
    for (std::uint32_t i = 0; i < samples; ++i)
        w += static_cast<char>(i % 16 < 8 ? 0x60 : 0xa0);
    return w;
}

// A sound alias of the user's scheme (HKCU\AppEvents) for the owner's life.
class SchemeSound {
  public:
    SchemeSound(const std::wstring& alias, const std::wstring& file)
        : key_(L"AppEvents\\Schemes\\Apps\\.Default\\" + alias) {
        const std::wstring current = key_ + L"\\.Current";
        ok_ = RegSetKeyValueW(HKEY_CURRENT_USER, current.c_str(), nullptr, REG_SZ, file.c_str(),
                              DWORD((file.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~SchemeSound() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
    SchemeSound(const SchemeSound&) = delete;
    SchemeSound& operator=(const SchemeSound&) = delete;
    bool ready() const { return ok_; }

  private:
    std::wstring key_;
    bool ok_ = false;
};

TEST(Sound, BeepFileAndAliasOnTheNullDevice) {
    const char* home = std::getenv("ZELKOR_TEST_SERVICES_HOME");
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(write_file(windows_path(std::string(home) + "/.asoundrc"),
                           "pcm.!default {\n  type null\n}\n"));
    const std::wstring folder = scratch_folder("sound");
    const std::wstring wav = folder + L"tone one.wav";
    ASSERT_TRUE(write_file(wav, tiny_wav()));
    SchemeSound asterisk(L"SystemAsterisk", wav);
    ASSERT_TRUE(asterisk.ready());
    SchemeSound silenced(L"ZelkorSilenced", L"");
    ASSERT_TRUE(silenced.ready());

    Services a("sound");
    ASSERT_NO_FATAL_FAILURE(a.start());
    const std::string ok = "{\"ok\":true}", not_played = "{\"ok\":false}";
    // No reply id: the reply still comes, with an empty one.
    EXPECT_EQ(a.ask("SOUND", ""), ok);
    EXPECT_EQ(a.ask("SOUND ", ""), ok);
    EXPECT_EQ(a.ask("SOUND b1", "b1"), ok);
    EXPECT_EQ(a.ask("SOUND f1 " + wire_escape(narrow(wav)), "f1"), ok);
    EXPECT_EQ(a.ask("SOUND a1 SystemAsterisk", "a1"), ok);
    // What would play only the default sound instead plays nothing and says so.
    // (Wine's PlaySoundW answers TRUE for any asynchronous sound before it
    // looks the name up, so this shows the launcher's own look-up.)
    EXPECT_EQ(a.ask("SOUND a2 zelkor-no-such-sound", "a2"), not_played);
    EXPECT_EQ(a.ask("SOUND a3 ZelkorSilenced", "a3"), not_played) << "a scheme entry of no sound";
    EXPECT_EQ(a.ask("SOUND m1 " + wire_escape(narrow(folder + L"missing.wav")), "m1"), not_played);
    // A later sound replaces the one playing.
    EXPECT_EQ(a.ask("SOUND f2 " + wire_escape(narrow(wav)), "f2"), ok);
    a.quit();
}

// ---- SHELL ----

TEST(Shell, OpenHandsUrlsToTheBrowserAndReportsTheShellsRefusal) {
    UrlRecorder recorder("services-open");
    ASSERT_TRUE(recorder.ready());
    Services a("shell-open");
    ASSERT_NO_FATAL_FAILURE(a.start());
    const std::string url = "http://example.test/shell?q=1&r=two";
    EXPECT_EQ(a.ask("SHELL o1 open\t" + url, "o1"), "{\"ok\":true}");
    EXPECT_TRUE(recorder.wait_for(url)) << "opened: " << recorder.urls().size();

    EXPECT_EQ(a.ask("SHELL o2 open\tC:\\\\no\\\\such\\\\zelkor-missing.exe", "o2"),
              "{\"ok\":false,\"error\":\"cannot open (2)\"}");
    EXPECT_EQ(a.ask("SHELL o3 copy\t" + url, "o3"), "{\"ok\":false,\"error\":\"unknown op\"}");
    EXPECT_EQ(a.ask("SHELL o4 Open\t" + url, "o4"), "{\"ok\":false,\"error\":\"unknown op\"}");
    a.quit();
}

TEST(Shell, RevealOpensTheFolderOfAFileAndRefusesAMissingOne) {
    const std::wstring folder = scratch_folder("reveal");
    const std::wstring file = folder + L"shown.txt";
    ASSERT_TRUE(write_file(file, "reveal me"));
    Services a("shell-reveal");
    ASSERT_NO_FATAL_FAILURE(a.start());
    EXPECT_EQ(a.ask("SHELL v1 reveal\t" + wire_escape(narrow(folder + L"missing.txt")), "v1"),
              "{\"ok\":false,\"error\":\"no such file\"}");

    EXPECT_EQ(a.ask("SHELL v2 reveal\t" + wire_escape(narrow(file)), "v2"), "{\"ok\":true}");
    // Wine opens its file browser on the folder, captioned with the folder's
    // name (unique to this test); which item is selected cannot be seen.
    const std::wstring trimmed = folder.substr(0, folder.size() - 1);
    const std::wstring folder_name = trimmed.substr(trimmed.find_last_of(L'\\') + 1);
    HWND browser = nullptr;
    EXPECT_TRUE(wait_until([&] {
        return (browser = FindWindowW(L"ExplorerWClass", folder_name.c_str())) != nullptr;
    })) << "no file browser opened on "
        << narrow(folder_name);
    if (browser) {
        PostMessageW(browser, WM_CLOSE, 0, 0);
        EXPECT_TRUE(wait_until([&] { return !IsWindow(browser); }))
            << "the file browser stayed open";
    }
    a.quit();
}

TEST(Shell, TrashMovesTheFileToTheTrashWithoutAPrompt) {
    const char* home = std::getenv("ZELKOR_TEST_SERVICES_HOME");
    ASSERT_NE(home, nullptr);
    // The XDG trash of this launcher lives in a folder of the test's own.
    const std::string data_home =
        std::string(home) + "/xdg-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryW(windows_path(data_home).c_str(), nullptr);
    const std::wstring folder = scratch_folder("trash");
    const std::wstring name = L"to trash " + std::to_wstring(GetTickCount()) + L".txt";
    ASSERT_TRUE(write_file(folder + name, "trash me"));

    Services a("shell-trash");
    ASSERT_NO_FATAL_FAILURE(a.start({{"XDG_DATA_HOME", data_home}}));
    EXPECT_EQ(a.ask("SHELL t1 trash\t" + wire_escape(narrow(folder + L"missing.txt")), "t1"),
              "{\"ok\":false,\"error\":\"no such file\"}");
    // A confirmation would hold the UI thread: the reply coming back shows none was shown.
    EXPECT_EQ(a.ask("SHELL t2 trash\t" + wire_escape(narrow(folder + name)), "t2"),
              "{\"ok\":true}");
    EXPECT_FALSE(file_exists(folder + name));
    const std::wstring trash = windows_path(data_home + "/Trash/");
    EXPECT_EQ(read_file(trash + L"files\\" + name), "trash me");
    EXPECT_TRUE(file_exists(trash + L"info\\" + name + L".trashinfo"));
    DeleteFileW((trash + L"files\\" + name).c_str());
    DeleteFileW((trash + L"info\\" + name + L".trashinfo").c_str());
    // Trashed once, it is gone from where it was.
    EXPECT_EQ(a.ask("SHELL t3 trash\t" + wire_escape(narrow(folder + name)), "t3"),
              "{\"ok\":false,\"error\":\"no such file\"}");
    a.quit();
}

// Where the recycle bin cannot take an item, the user is asked before it is
// deleted for good; declined, it stays where it was and the reply says so.
TEST(Shell, TrashAsksBeforeDeletingForGoodWhereNoRecycleBinTakesIt) {
    const char* home = std::getenv("ZELKOR_TEST_SERVICES_HOME");
    ASSERT_NE(home, nullptr);
    // No trash folder can be made below a file.
    const std::string blocked =
        std::string(home) + "/no-trash-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(write_file(windows_path(blocked), "a file, not a folder"));
    const std::wstring file = scratch_folder("nuke") + L"keep me.txt";
    ASSERT_TRUE(write_file(file, "keep me"));

    Services a("shell-nuke");
    ASSERT_NO_FATAL_FAILURE(a.start({{"XDG_DATA_HOME", blocked + "/data"}}));
    ASSERT_TRUE(a.wire.write_line("SHELL k1 trash\t" + wire_escape(narrow(file))));
    const HWND box = wait_dialog_box(a.launcher->pid());
    ASSERT_NE(box, nullptr) << "no question; the file is "
                            << (file_exists(file) ? "still there" : "gone");
    EXPECT_TRUE(file_exists(file)) << "deleted before the answer";
    EXPECT_TRUE(press_button(box, IDNO));
    EXPECT_EQ(a.wire.read_line(), "GOT k1 {\"ok\":false,\"error\":\"cancelled\"}");
    EXPECT_EQ(read_file(file), "keep me");
    a.quit();
}

} // namespace
