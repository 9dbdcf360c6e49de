// Speech through the real launcher. Wine's voices cannot speak, so the SAY
// tests register a recording voice (tests/standins/speech) as the prefix's
// SpVoice server; it reports SetVoice, SetRate and Speak and holds each
// utterance until the test ends it or a purge discards it. VOICES reads Wine's
// own voice category, with a test token added or every token hidden for one
// test. Only this program touches the prefix's speech keys.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "launched_app.h"
#include "tests/standins/line_protocol.h"

using namespace peer;

namespace {

constexpr wchar_t kVoiceServer[] =
    L"Software\\Classes\\CLSID\\{96749377-3391-11D2-9EE3-00C04F797396}\\InprocServer32";
constexpr wchar_t kVoiceTokens[] = L"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens";
constexpr wchar_t kHiddenTokens[] = L"Software\\ZelkorTest\\HiddenVoiceTokens";
constexpr wchar_t kTestToken[] = L"ZelkorTestVoice";

const std::string kCompleted = "{\"ok\":true}";
const std::string kCutOff = "{\"ok\":false}";
// SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, and SPF_PURGEBEFORESPEAK alone.
const std::string kSayFlags = "0x13";
const std::string kStopFlags = "0x2";

// What the recording voice writes for utterance `number` of a SAY.
std::string speak_line(int number, const std::string& text) {
    return "Speak " + std::to_string(number) + " " + kSayFlags + " " + standin::escape_field(text);
}

// What the voice records when the launcher creates it: the stream events it
// asks for (SPFEI of start and end of input stream, queued too) and the
// callback that tells it of them.
const std::vector<std::string> kVoiceCreated = {
    "DllGetClassObject 1",
    "SetInterest 0x240000006 0x240000006",
    "SetNotifyCallbackFunction",
};
std::vector<std::string> created_then(std::vector<std::string> lines) {
    lines.insert(lines.begin(), kVoiceCreated.begin(), kVoiceCreated.end());
    return lines;
}

std::optional<std::wstring> read_string(HKEY root, const std::wstring& key, const wchar_t* name) {
    wchar_t value[512] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

bool write_string(HKEY root, const std::wstring& key, const wchar_t* name,
                  const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                           DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// A registry value put back as it was when the owner goes.
class SavedValue {
  public:
    SavedValue(const wchar_t* key, const wchar_t* name)
        : key_(key), name_(name ? name : L""), old_(read_string(HKEY_LOCAL_MACHINE, key, name)) {}
    ~SavedValue() {
        const wchar_t* name = name_.empty() ? nullptr : name_.c_str();
        if (old_)
            write_string(HKEY_LOCAL_MACHINE, key_, name, *old_);
        else
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key_.c_str(), name);
    }
    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

  private:
    std::wstring key_, name_;
    std::optional<std::wstring> old_;
};

// The recording voice as the prefix's SpVoice server while the owner lives;
// Wine's own registration comes back afterwards.
class VoiceServer {
  public:
    VoiceServer() {
        const std::wstring dll = path_from_env("ZELKOR_TEST_SPEECH_STANDIN");
        ok_ = !dll.empty() && write_string(HKEY_LOCAL_MACHINE, kVoiceServer, nullptr, dll) &&
              write_string(HKEY_LOCAL_MACHINE, kVoiceServer, L"ThreadingModel", L"Both");
    }
    bool ready() const { return ok_; }

  private:
    SavedValue server_{kVoiceServer, nullptr};
    SavedValue model_{kVoiceServer, L"ThreadingModel"};
    bool ok_ = false;
};

// One more voice token in the voice category, removed again afterwards.
class TestToken {
  public:
    TestToken() {
        ok_ = write_string(HKEY_LOCAL_MACHINE, key_, nullptr, L"Zelkor Test Voice") &&
              write_string(HKEY_LOCAL_MACHINE, key_ + L"\\Attributes", L"Language", L"40c;c");
    }
    ~TestToken() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str()); }
    TestToken(const TestToken&) = delete;
    TestToken& operator=(const TestToken&) = delete;
    bool ready() const { return ok_; }

  private:
    std::wstring key_ = std::wstring(kVoiceTokens) + L"\\" + kTestToken;
    bool ok_ = false;
};

// Every voice token moved aside (the category key itself stays) and put back
// afterwards.
class HiddenTokens {
  public:
    HiddenTokens() {
        HKEY tokens = nullptr, hidden = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVoiceTokens, 0, KEY_ALL_ACCESS, &tokens) ==
            ERROR_SUCCESS)
            tokens_.reset(tokens);
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHiddenTokens, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &hidden, &disposition) == ERROR_SUCCESS)
            hidden_.reset(hidden);
        // A run that stopped before putting the tokens back left them here.
        if (tokens_ && hidden_ && disposition == REG_OPENED_EXISTING_KEY)
            RegCopyTreeW(hidden_.get(), nullptr, tokens_.get());
        copied_ = tokens_ && hidden_ &&
                  RegCopyTreeW(tokens_.get(), nullptr, hidden_.get()) == ERROR_SUCCESS;
        ok_ = copied_ && RegDeleteTreeW(tokens_.get(), nullptr) == ERROR_SUCCESS;
    }
    ~HiddenTokens() {
        if (!copied_) return;
        if (RegCopyTreeW(hidden_.get(), nullptr, tokens_.get()) == ERROR_SUCCESS) {
            hidden_.reset();
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, kHiddenTokens);
        }
    }
    HiddenTokens(const HiddenTokens&) = delete;
    HiddenTokens& operator=(const HiddenTokens&) = delete;
    bool ready() const { return ok_; }

  private:
    zelkor::UniqueRegKey tokens_, hidden_;
    bool copied_ = false, ok_ = false;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct App : LaunchedApp {
    explicit App(const std::string& label)
        : LaunchedApp(label), record(scratch_folder(label) + L"voice.log"),
          end_name(
              widen("zelkor-speech-end-" + std::to_string(GetCurrentProcessId()) + "-" + label)),
          end_event(CreateEventW(nullptr, FALSE, FALSE, end_name.c_str())) {}

    std::wstring record;   // the recording voice's lines
    std::wstring end_name; // setting this event ends the utterance being spoken
    zelkor::UniqueHandle end_event;
    int barriers = 0;

    void start(std::map<std::string, std::string> env = {}) {
        ASSERT_TRUE(end_event);
        env["ZELKOR_SPEECH_RECORD"] = narrow(record);
        env["ZELKOR_SPEECH_END"] = narrow(end_name);
        ASSERT_NO_FATAL_FAILURE(
            LaunchedApp::start({.title = L"Speech test", .env = env, .main_window = false}));
        collect_wire();
        ASSERT_NO_FATAL_FAILURE(wait_started_light());
    }
    std::vector<std::string> recorded() { return lines_of(read_file(record)); }
    bool wait_recorded(const std::string& line) {
        return wait_until([&] {
            const auto lines = recorded();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }
    // Once the voice has taken stream `number`.
    bool wait_spoken(int number) {
        const std::string lead = "Speak " + std::to_string(number) + " ";
        return wait_until([&] {
            const auto lines = recorded();
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.starts_with(lead); });
        });
    }
    // The JSON of the reply to `id`, once it came; empty at the deadline.
    std::string reply(const std::string& id) {
        const std::string prefix = "GOT " + id + " ";
        std::vector<std::string> got;
        wait_until([&] { return !(got = lines.starting_with(prefix)).empty(); });
        return got.empty() ? std::string() : got.front().substr(prefix.size());
    }
    std::size_t replies(const std::string& id) {
        return lines.starting_with("GOT " + id + " ").size();
    }
    // Everything sent before has run on the UI thread once a VOICES sent after
    // it is answered.
    void handled() {
        const std::string id = "barrier" + std::to_string(++barriers);
        send("VOICES " + id);
        ASSERT_FALSE(reply(id).empty()) << lines.text();
    }
    void end_utterance() { ASSERT_TRUE(SetEvent(end_event.get())); }
    // Says `rest` (fields after the reply id) as utterance `number`, lets it run
    // to its end and returns what the voice recorded meanwhile.
    std::vector<std::string> say_to_the_end(const std::string& id, const std::string& rest,
                                            int number) {
        const std::size_t before = recorded().size();
        send("SAY " + id + " " + rest);
        EXPECT_TRUE(wait_spoken(number)) << read_file(record);
        end_utterance();
        EXPECT_EQ(reply(id), kCompleted) << lines.text();
        EXPECT_TRUE(wait_recorded("Ended " + std::to_string(number) + " by test"));
        const auto lines = recorded();
        return {lines.begin() + std::ptrdiff_t(std::min(before, lines.size())), lines.end()};
    }
};

TEST(Speech, ALaterSayCutsTheEarlierOffAndTheLaterRunsToItsEnd) {
    VoiceServer server;
    ASSERT_TRUE(server.ready());
    App a("speech-two");
    ASSERT_NO_FATAL_FAILURE(a.start());

    a.send("SAY s1 first");
    ASSERT_TRUE(a.wait_spoken(1)) << read_file(a.record);
    a.send("SAY s2 second");
    // The voice reports no end for the purged stream: the second's start answers it.
    EXPECT_EQ(a.reply("s1"), kCutOff) << "answered once the second started";
    ASSERT_TRUE(a.wait_spoken(2)) << read_file(a.record);
    ASSERT_NO_FATAL_FAILURE(a.handled());
    EXPECT_EQ(a.replies("s2"), 0u) << "still speaking";
    a.end_utterance();
    EXPECT_EQ(a.reply("s2"), kCompleted);

    ASSERT_NO_FATAL_FAILURE(a.handled());
    EXPECT_EQ(a.replies("s1"), 1u);
    EXPECT_EQ(a.replies("s2"), 1u);
    const auto expected = created_then({
        speak_line(1, "first"),
        "Ended 1 by purge",
        speak_line(2, "second"),
        "Ended 2 by test",
    });
    EXPECT_EQ(a.recorded(), expected) << "one voice for both";
    a.quit();
}

TEST(Speech, SayStopCutsTheUtteranceOffAndSendsNothingItself) {
    VoiceServer server;
    ASSERT_TRUE(server.ready());
    App a("speech-stop");
    ASSERT_NO_FATAL_FAILURE(a.start());

    a.send("SAYSTOP");
    ASSERT_NO_FATAL_FAILURE(a.handled());
    EXPECT_TRUE(a.recorded().empty()) << "no voice before the first SAY";

    a.send("SAY s1 hello");
    ASSERT_TRUE(a.wait_spoken(1)) << read_file(a.record);
    a.send("SAYSTOP");
    EXPECT_EQ(a.reply("s1"), kCutOff);

    EXPECT_EQ(a.say_to_the_end("s2", "again", 2),
              (std::vector<std::string>{speak_line(2, "again"), "Ended 2 by test"}));
    a.send("SAYSTOP");
    ASSERT_NO_FATAL_FAILURE(a.handled());

    EXPECT_EQ(a.lines.starting_with("GOT s").size(), 2u) << a.lines.text();
    const auto expected = created_then({
        speak_line(1, "hello"),
        "Ended 1 by purge",
        "Speak - " + kStopFlags,
        speak_line(2, "again"),
        "Ended 2 by test",
        "Speak - " + kStopFlags,
    });
    EXPECT_EQ(a.recorded(), expected);
    a.quit();
}

// An utterance still being spoken does not hold the process.
TEST(Speech, QuitWhileSpeakingEndsTheLauncher) {
    VoiceServer server;
    ASSERT_TRUE(server.ready());
    App a("speech-quit");
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.send("SAY s1 never ends");
    ASSERT_TRUE(a.wait_spoken(1)) << read_file(a.record);
    a.quit();
    EXPECT_EQ(a.replies("s1"), 0u) << a.lines.text();
}

// A wire field for a text: backslashes escaped.
std::string escaped_field(const std::string& text) {
    std::string field;
    for (char ch : text) {
        if (ch == '\\') field += '\\';
        field += ch;
    }
    return field;
}

// The id VOICES gives the voice with this language, JSON escapes undone; empty
// when there is none.
std::string voice_id_with_lang(const std::string& reply, const std::string& lang) {
    const std::size_t at = reply.find("\"lang\":\"" + lang + "\"");
    const std::string start = "{\"id\":\"";
    const std::size_t object = at == std::string::npos ? at : reply.rfind(start, at);
    if (object == std::string::npos) return {};
    std::string id;
    for (std::size_t i = object + start.size(); i < at && reply[i] != '"'; ++i)
        id += reply[i] == '\\' ? reply[++i] : reply[i];
    return id;
}

TEST(Speech, VoiceRateAndTextOfEachSay) {
    VoiceServer server;
    ASSERT_TRUE(server.ready());
    TestToken token;
    ASSERT_TRUE(token.ready());
    App a("speech-settings");
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.send("VOICES v0");
    const std::string test_id = voice_id_with_lang(a.reply("v0"), "40c;c");
    ASSERT_FALSE(test_id.empty()) << a.lines.text();
    std::string other_case = test_id;
    for (char& ch : other_case)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ASSERT_NE(other_case, test_id);

    const std::string set_test_voice = "SetVoice " + standin::escape_field(test_id);
    const struct {
        std::string fields; // after the reply id
        std::vector<std::string> settings;
        std::string spoken; // the text the voice was given
    } cases[] = {
        {"plain\t\t1.0", {"SetRate 10"}, "plain"},
        {"slow\t\t0.25", {"SetRate -5"}, "slow"},
        {"normal\t\t0.5", {"SetRate 0"}, "normal"},
        {"zero\t\t0", {}, "zero"},
        {"negative\t\t-2", {}, "negative"},
        {"none", {}, "none"},
        {"word\t\tfast", {}, "word"},
        {"unknown\t" + escaped_field(test_id) + "X\t", {}, "unknown"},
        {"other case\t" + escaped_field(other_case), {}, "other case"},
        {"known\t" + escaped_field(test_id) + "\t2", {set_test_voice, "SetRate 30"}, "known"},
        // Unescaped: a backslash before an ordinary character leaves the character.
        {"escaped\t\\" + escaped_field(test_id), {set_test_voice}, "escaped"},
        {"tab\\there\\nline\\\\end", {}, "tab\there\nline\\end"},
        {"<speak><pitch absmiddle=\"5\">x</pitch></speak> & y",
         {},
         "<speak><pitch absmiddle=\"5\">x</pitch></speak> & y"},
        {"", {}, ""},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        std::vector<std::string> expected = c.settings;
        ++number;
        const std::string n = std::to_string(number);
        for (const std::string& line : {speak_line(number, c.spoken), "Ended " + n + " by test"})
            expected.push_back(line);
        if (number == 1) expected = created_then(expected);
        EXPECT_EQ(a.say_to_the_end("r" + n, c.fields, number), expected);
    }
    a.quit();
}

TEST(Speech, AVoiceThatCannotBeCreatedAnswersSpeechUnavailable) {
    VoiceServer server;
    ASSERT_TRUE(server.ready());
    App a("speech-refused");
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_SPEECH_REFUSE", "1"}}));
    const std::string unavailable = "{\"ok\":false,\"error\":\"speech unavailable\"}";
    a.send("SAY u1 hello");
    EXPECT_EQ(a.reply("u1"), unavailable);
    a.send("SAYSTOP");
    a.send("SAY u2 again\t\t1");
    EXPECT_EQ(a.reply("u2"), unavailable);
    ASSERT_NO_FATAL_FAILURE(a.handled());
    EXPECT_EQ(a.lines.starting_with("GOT u").size(), 2u) << a.lines.text();
    EXPECT_EQ(a.recorded(), (std::vector<std::string>{"DllGetClassObject refusing",
                                                      "DllGetClassObject refusing"}))
        << "tried again by the next SAY";
    a.quit();
}

// A voice that takes no text (no engine, no audio device) speaks nothing, and
// the SAY says so at once; a later SAY is tried again.
TEST(Speech, ASayTheVoiceRefusesAnswersSpeechFailed) {
    VoiceServer server;
    ASSERT_TRUE(server.ready());
    App a("speech-speak-fails");
    ASSERT_NO_FATAL_FAILURE(a.start({{"ZELKOR_SPEECH_SPEAK_FAILS", "1"}}));
    const std::string failed = "{\"ok\":false,\"error\":\"speech failed\"}";
    a.send("SAY f1 hello");
    EXPECT_EQ(a.reply("f1"), failed);
    a.send("SAY f2 again");
    EXPECT_EQ(a.reply("f2"), failed);
    ASSERT_NO_FATAL_FAILURE(a.handled());
    EXPECT_EQ(a.lines.starting_with("GOT f").size(), 2u) << a.lines.text();
    EXPECT_EQ(a.recorded(), created_then({"Speak refused " + kSayFlags + " hello",
                                          "Speak refused " + kSayFlags + " again"}));
    a.quit();
}

// Wine's own voice cannot speak, nor report its streams (SetInterest is
// E_NOTIMPL in Wine 8): the SAY is not answered as if it had been spoken.
TEST(Speech, WinesOwnVoiceAnswersThatNothingWasSpoken) {
    App a("speech-wine-voice");
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.send("SAY w1 hello");
    EXPECT_EQ(a.reply("w1"), "{\"ok\":false,\"error\":\"speech unavailable\"}");
    a.quit();
}

// A voice object as VOICES writes it under Wine, from the token's registry key:
// Wine 8's tokens give their key's name as their id and no default value (the
// name), so only the language comes through as it stands in the registry.
std::string wine_voice_json(const std::wstring& subkey) {
    const std::wstring key = std::wstring(kVoiceTokens) + L"\\" + subkey;
    const auto lang = read_string(HKEY_LOCAL_MACHINE, key + L"\\Attributes", L"Language");
    return "{\"id\":\"" + narrow(subkey) + "\",\"name\":\"\",\"lang\":\"" +
           narrow(lang.value_or(L"")) + "\",\"quality\":\"default\"}";
}

TEST(Speech, VoicesListsTheCategorysTokensInOrder) {
    TestToken token;
    ASSERT_TRUE(token.ready());
    App a("speech-voices");
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.send("VOICES v1");
    const std::string reply = a.reply("v1");

    std::vector<std::wstring> subkeys;
    zelkor::UniqueRegKey tokens;
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVoiceTokens, 0, KEY_READ, &opened), ERROR_SUCCESS);
    tokens.reset(opened);
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (RegEnumKeyExW(tokens.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        subkeys.push_back(name);
    }
    ASSERT_GE(subkeys.size(), 2u) << "Wine's voice and the test token";
    std::string expected = "{\"ok\":true,\"voices\":[";
    for (std::size_t i = 0; i < subkeys.size(); ++i)
        expected += (i ? "," : "") + wine_voice_json(subkeys[i]);
    expected += "]}";
    EXPECT_EQ(reply, expected);
    for (const char* voice : {
             "{\"id\":\"Wine Default Voice\",\"name\":\"\",\"lang\":\"\",\"quality\":\"default\"}",
             "{\"id\":\"ZelkorTestVoice\",\"name\":\"\",\"lang\":\"40c;c\",\"quality\":"
             "\"default\"}",
         })
        EXPECT_NE(reply.find(voice), std::string::npos) << reply;
    a.quit();
}

TEST(Speech, VoicesWithNoVoiceInstalledIsAnEmptyList) {
    HiddenTokens hidden;
    ASSERT_TRUE(hidden.ready());
    App a("speech-no-voices");
    ASSERT_NO_FATAL_FAILURE(a.start());
    a.send("VOICES v1");
    EXPECT_EQ(a.reply("v1"), "{\"ok\":true,\"voices\":[]}");
    a.quit();
}

} // namespace
