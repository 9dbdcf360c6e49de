// The audio tap through the real launcher (no main window). Wine's own audio
// device enumerator shows the failures real WASAPI gives here; streaming runs
// against the stand-in enumerator (tests/standins/audio), registered for this
// program's prefix only around the tests that need it. A script file the
// launcher is told of picks the stand-in's mix format, packets and failing
// step; its record file shows the calls and that every object is released.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "launched_app.h"
#include "tests/standins/audio/audio_registration.h"

using namespace peer;

namespace {

// Tests against the stand-in, registered for this program's prefix while each runs.
class AudioTapStandin : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.ready()); }

  private:
    standin_audio::Registration server_{path_from_env("ZELKOR_TEST_AUDIO_STANDIN")};
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::optional<std::vector<std::uint8_t>> base64_decode(const std::string& text) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        int pads = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            std::size_t value = 0;
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                ++pads;
            } else if (pads > 0 || (value = kAlphabet.find(c)) == std::string::npos) {
                return std::nullopt;
            }
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (pads < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (pads < 1) bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

// One chunk event, decoded.
struct Chunk {
    std::vector<std::int16_t> samples;
    int rate = 0, channels = 0, frames = 0;
    unsigned long long tick = 0;
};

std::optional<Chunk> chunk_of(const std::string& line) {
    if (!line.starts_with("AUDIOTAP ")) return std::nullopt;
    const auto fields = split(line.substr(9), '\t');
    if (fields.size() != 5) return std::nullopt;
    const auto bytes = base64_decode(fields[0]);
    if (!bytes || bytes->size() % 2 != 0) return std::nullopt;
    Chunk c;
    for (std::size_t i = 0; i < bytes->size(); i += 2)
        c.samples.push_back(static_cast<std::int16_t>((*bytes)[i] | (*bytes)[i + 1] << 8));
    c.rate = std::atoi(fields[1].c_str());
    c.channels = std::atoi(fields[2].c_str());
    c.frames = std::atoi(fields[3].c_str());
    c.tick = std::strtoull(fields[4].c_str(), nullptr, 10);
    return c;
}

std::string started(int rate, int channels) {
    return "{\"ok\":true,\"sampleRate\":" + std::to_string(rate) +
           ",\"channels\":" + std::to_string(channels) + "}";
}
std::string failed(const std::string& text) {
    return "{\"ok\":false,\"code\":\"failed\",\"message\":\"" + text + "\"}";
}
const std::string kRefused =
    "{\"ok\":false,\"code\":\"unsupported\",\"message\":\"unknown audioTap scope\"}";

struct Tap : LaunchedApp {
    explicit Tap(const std::string& label)
        : LaunchedApp(label), folder(scratch_folder(label)), script(folder + L"script.txt"),
          record(folder + L"record.log") {}

    std::wstring folder, script, record;

    void start(const std::string& first_script, std::map<std::string, std::string> env = {}) {
        ASSERT_TRUE(write_file(script, first_script));
        env["ZELKOR_AUDIO_SCRIPT"] = narrow(script);
        env["ZELKOR_AUDIO_RECORD"] = narrow(record);
        ASSERT_NO_FATAL_FAILURE(
            LaunchedApp::start({.title = L"Audio tap test", .env = env, .main_window = false}));
        collect_wire();
        ASSERT_TRUE(wait_started()) << launcher->stderr_text();
    }
    // The index of the reply to `id`, once it came.
    std::optional<std::size_t> reply_index(const std::string& id) {
        const std::string lead = "GOT " + id + " ";
        std::optional<std::size_t> found;
        wait_until([&] {
            const auto all = lines.from(0);
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i].starts_with(lead)) return (found = i), true;
            return false;
        });
        return found;
    }
    // Sends "AUDIOTAP <id> <fields>"; the index of its reply, once it came.
    std::optional<std::size_t> tap(const std::string& id, const std::string& fields) {
        if (!wire.write_line("AUDIOTAP " + id + " " + fields)) return std::nullopt;
        return reply_index(id);
    }
    std::string reply(const std::string& id) {
        const auto at = reply_index(id);
        if (!at) return "(no reply to " + id + ")";
        return lines.from(*at).front().substr(5 + id.size());
    }
    // The chunk events from line `first` on.
    std::vector<Chunk> chunks(std::size_t first) {
        std::vector<Chunk> out;
        for (const auto& line : lines.starting_with("AUDIOTAP ", first)) {
            auto c = chunk_of(line);
            EXPECT_TRUE(c) << "not a chunk event: " << line.substr(0, 120);
            if (c) out.push_back(std::move(*c));
        }
        return out;
    }
    // At least `count` chunks from line `first` on.
    std::vector<Chunk> wait_chunks(std::size_t first, std::size_t count) {
        wait_until([&] { return lines.starting_with("AUDIOTAP ", first).size() >= count; });
        return chunks(first);
    }
    std::vector<std::string> recorded() { return split(read_file(record), '\n'); }
    std::size_t recorded_count(const std::string& line) {
        const auto all = recorded();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }
};

// Every object the stand-in made is gone again.
void expect_all_released(Tap& t) {
    for (const char* object : {"enumerator", "device", "client", "capture"})
        EXPECT_EQ(t.recorded_count(std::string("create ") + object),
                  t.recorded_count(std::string("destroy ") + object))
            << object << "\n"
            << read_file(t.record);
}

// Wine without a sound card has no render device at all.
TEST(AudioTap, WithoutASoundCardThereIsNoRenderDevice) {
    Tap t("audiotap-wine");
    ASSERT_NO_FATAL_FAILURE(t.start(""));
    t.send("AUDIOTAP r1 system");
    EXPECT_EQ(t.reply("r1"), failed("no default render device")) << t.lines.text();
    t.quit();
}

// Wine reads the ALSA configuration of the Unix HOME the whole program runs
// with, so this suite runs as a test of its own whose HOME holds an .asoundrc
// with the null device (tests/e2e/CMakeLists.txt). Wine then has a render
// device, initialises loopback, but gives no capture client.
TEST(AudioTapNullDevice, LoopbackHasNoCaptureClient) {
    const std::wstring home = path_from_env("ZELKOR_TEST_ALSA_NULL_HOME");
    ASSERT_FALSE(home.empty()) << "run as e2e.audio_tap_e2e.null_device";
    ASSERT_TRUE(file_exists(home + L"\\.asoundrc"));
    Tap t("audiotap-null");
    ASSERT_NO_FATAL_FAILURE(t.start(""));
    t.send("AUDIOTAP r1 system");
    EXPECT_EQ(t.reply("r1"), failed("IAudioCaptureClient unavailable")) << t.lines.text();
    t.quit();
}

// What a ramp of each format decodes to: the stand-in's eight pattern values
// converted (float clamped and rounded to nearest, 24-bit its upper two bytes,
// 32-bit shifted right by 16).
const std::int16_t kFloatExpected[8] = {-32767, -16384, 0, 8192, 9830, 16384, 32767, 32767};
const std::int16_t kInt16Expected[8] = {-32768, -1, 0, 1, 1234, -1234, 32767, 256};
const std::int16_t kInt24Expected[8] = {32767, -32768, 0x1234, -1, 0, 0x00FF, -21555, 1};
const std::int16_t kInt32Expected[8] = {32767, -32768, 0x1234, -1, 0, 1, -292, 0};

TEST_F(AudioTapStandin, ChunksCarryTheDevicesSamplesAsSixteenBits) {
    Tap t("audiotap-formats");
    ASSERT_NO_FATAL_FAILURE(t.start(""));
    const struct {
        const char* script;
        int rate, channels;
        const std::int16_t* expected;
    } rows[] = {
        {"format=float", 48000, 2, kFloatExpected},
        {"format=int16 rate=44100 channels=1", 44100, 1, kInt16Expected},
        {"format=int24", 48000, 2, kInt24Expected},
        {"format=int32 rate=96000 channels=2", 96000, 2, kInt32Expected},
        {"format=extensible rate=22050 channels=6", 22050, 6, kFloatExpected},
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.script);
        ASSERT_TRUE(write_file(t.script, r.script));
        const std::string id = "f" + std::to_string(++n);
        const auto at = t.tap(id, "system\t0\t20");
        ASSERT_TRUE(at) << t.lines.text();
        EXPECT_EQ(t.reply(id), started(r.rate, r.channels));
        // A few chunks, together more than one packet of the device.
        std::vector<Chunk> got;
        wait_until([&] {
            got = t.chunks(*at);
            std::size_t frames = 0;
            for (const auto& c : got)
                frames += c.samples.size() / r.channels;
            return got.size() >= 3 && frames > std::size_t(r.rate / 50);
        });
        ASSERT_GE(got.size(), 3u);
        std::size_t k = 0;
        for (const Chunk& c : got) {
            EXPECT_EQ(c.rate, r.rate);
            EXPECT_EQ(c.channels, r.channels);
            EXPECT_EQ(std::size_t(c.frames) * r.channels, c.samples.size());
            // The stream goes on across chunks, so the pattern does too.
            for (std::int16_t sample : c.samples) {
                ASSERT_EQ(sample, r.expected[k % 8]) << "sample " << k;
                ++k;
            }
        }
    }
    t.send("AUDIOTAP STOP");
    ASSERT_NO_FATAL_FAILURE(t.reader_barrier("done"));
    // Each capture asked for the default render device of the console role
    // and a shared loopback stream of one second in the device's own format.
    const auto calls = t.recorded();
    for (const char* call : {"GetDefaultAudioEndpoint 0 0", "Activate 1 23",
                             "Initialize 0 0x20000 10000000 0 1", "Start", "Stop"})
        EXPECT_EQ(t.recorded_count(call), std::size(rows)) << call << "\n" << read_file(t.record);
    expect_all_released(t);
    t.quit();
}

// A chunk in which nothing was captured carries zeros for the time since the
// chunk before it was cut, however late the poll cut it: at 48 kHz, 48 frames
// per millisecond between the two tick stamps.
TEST_F(AudioTapStandin, SilenceIsSentAsZerosOfTheTimeThatPassed) {
    Tap t("audiotap-silence");
    ASSERT_NO_FATAL_FAILURE(t.start(""));
    const struct {
        const char* packets;
        const char* fields;
        std::size_t min_frames; // of every chunk; 0: as captured
    } rows[] = {
        {"none", "system", 3840},           // no interval: 80 ms
        {"none", "system\t\t", 3840},       // an empty one too
        {"none", "app\t1\t5", 960},         // 20 ms at least
        {"none", "system\t0\t9999", 24000}, // 500 ms at most
        {"none", "app\t0\t30", 1440},       {"silent", "system\t0\t20", 0},
        {"nodata", "system\t0\t20", 0},
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.packets) + " " + r.fields);
        ASSERT_TRUE(write_file(t.script, std::string("packets=") + r.packets));
        const std::string id = "s" + std::to_string(++n);
        const auto at = t.tap(id, r.fields);
        ASSERT_TRUE(at);
        EXPECT_EQ(t.reply(id), started(48000, 2));
        const auto got = t.wait_chunks(*at, 4);
        ASSERT_GE(got.size(), 4u);
        for (std::size_t i = 0; i < got.size(); ++i) {
            const Chunk& c = got[i];
            if (r.min_frames) {
                EXPECT_GE(std::size_t(c.frames), r.min_frames) << "chunk " << i;
                if (i > 0) {
                    EXPECT_EQ(std::size_t(c.frames), (c.tick - got[i - 1].tick) * 48)
                        << "chunk " << i << " after " << got[i - 1].tick << " at " << c.tick;
                }
            }
            EXPECT_GT(c.frames, 0);
            EXPECT_EQ(std::size_t(c.frames) * 2, c.samples.size());
            EXPECT_TRUE(std::all_of(c.samples.begin(), c.samples.end(),
                                    [](std::int16_t s) { return s == 0; }));
        }
    }
    t.quit();
}

TEST_F(AudioTapStandin, OnlyTheSystemScopeIsTapped) {
    Tap t("audiotap-scope");
    ASSERT_NO_FATAL_FAILURE(t.start("packets=none"));
    for (const char* line : {"AUDIOTAP m1 mic", "AUDIOTAP m2", "AUDIOTAP m3 System\t0\t20"}) {
        t.send(line);
        EXPECT_EQ(t.reply(split(line, ' ')[1]), kRefused) << line;
    }
    EXPECT_EQ(t.recorded_count("create enumerator"), 0u) << read_file(t.record);
    // A refusal leaves a running capture alone.
    ASSERT_TRUE(t.tap("a1", "system\t0\t20"));
    const auto refused = t.tap("m4", "mic");
    ASSERT_TRUE(refused);
    EXPECT_EQ(t.reply("m4"), kRefused);
    EXPECT_GE(t.wait_chunks(*refused, 2).size(), 2u);
    EXPECT_EQ(t.recorded_count("Stop"), 0u);
    t.quit();
}

TEST_F(AudioTapStandin, ASecondStartReplacesTheFirst) {
    Tap t("audiotap-replace");
    ASSERT_NO_FATAL_FAILURE(t.start("format=int16 rate=44100 channels=1"));
    const auto first = t.tap("one", "system\t0\t20");
    ASSERT_TRUE(first);
    ASSERT_GE(t.wait_chunks(*first, 2).size(), 2u);

    ASSERT_TRUE(write_file(t.script, "format=float rate=22050 channels=2"));
    const auto second = t.tap("two", "system\t0\t20");
    ASSERT_TRUE(second);
    EXPECT_EQ(t.reply("two"), started(22050, 2));
    const auto after = t.wait_chunks(*second, 3);
    ASSERT_GE(after.size(), 3u);
    for (const Chunk& c : after)
        EXPECT_EQ(c.rate, 22050) << "a chunk of the first capture after the second started";
    // The first capture had stopped and released everything before the second began.
    const auto calls = t.recorded();
    const auto second_start = std::find(calls.rbegin(), calls.rend(), "Start");
    const auto stop = std::find(second_start, calls.rend(), "Stop");
    EXPECT_NE(stop, calls.rend()) << read_file(t.record);
    EXPECT_EQ(t.recorded_count("Start"), 2u);
    t.quit();
}

TEST_F(AudioTapStandin, StopEndsTheChunks) {
    Tap t("audiotap-stop");
    ASSERT_NO_FATAL_FAILURE(t.start("packets=none"));
    // With nothing running a stop does nothing.
    t.send("AUDIOTAP STOP");
    ASSERT_NO_FATAL_FAILURE(t.reader_barrier("idle"));
    EXPECT_EQ(t.recorded_count("create enumerator"), 0u);

    const auto at = t.tap("r1", "system\t0\t20");
    ASSERT_TRUE(at);
    const auto before = t.wait_chunks(*at, 2);
    ASSERT_GE(before.size(), 2u);
    t.send("AUDIOTAP STOP");
    // The stop joins the capture thread before the reader takes the next line,
    // so when this answer is back the capture has stopped and released all.
    ASSERT_NO_FATAL_FAILURE(t.reader_barrier("stopped"));
    const std::size_t acknowledged = t.lines.size();
    EXPECT_EQ(t.recorded_count("Stop"), 1u) << read_file(t.record);
    expect_all_released(t);
    // Give a capture that was still running time for many more chunks, then
    // look: nothing came after the stop was acknowledged.
    const ULONGLONG until = GetTickCount64() + 10 * 20;
    wait_until([&] { return GetTickCount64() >= until; });
    ASSERT_NO_FATAL_FAILURE(t.reader_barrier("later"));
    EXPECT_TRUE(t.lines.starting_with("AUDIOTAP ", acknowledged).empty()) << t.lines.text();
    t.quit();
}

// A named event the stand-in's device activation waits for, made by the test.
struct Release {
    explicit Release(const std::string& label)
        : name("zelkor-audiotap-" + label + "-" + std::to_string(GetCurrentProcessId())),
          event(CreateEventW(nullptr, TRUE, FALSE, widen(name).c_str())) {}
    std::string name;
    zelkor::UniqueHandle event;
};

// A capture stuck in device activation holds its own thread only: the reader
// goes on with later lines, and the next capture opens the device once the
// stuck one has let go of it.
TEST_F(AudioTapStandin, AStuckCaptureNeverHoldsTheReader) {
    Tap t("audiotap-stuck");
    Release release("stuck");
    ASSERT_TRUE(release.event);
    ASSERT_NO_FATAL_FAILURE(t.start("packets=none hang=activation release=" + release.name));
    t.send("AUDIOTAP h1 system\t0\t20");
    ASSERT_TRUE(wait_until([&] { return t.recorded_count("Activate 1 23") == 1; }))
        << read_file(t.record);
    t.send("AUDIOTAP STOP");
    ASSERT_NO_FATAL_FAILURE(t.reader_barrier("after-stop"));
    t.send("AUDIOTAP h2 system\t0\t20");
    ASSERT_NO_FATAL_FAILURE(t.reader_barrier("after-start"));
    EXPECT_EQ(t.recorded_count("Activate 1 23"), 1u) << "h2 waits for h1 to let go";

    ASSERT_TRUE(SetEvent(release.event.get()));
    // h1 was stopped before it could stream: it answers and sends no chunk.
    const auto h1 = t.reply_index("h1");
    const auto h2 = t.reply_index("h2");
    ASSERT_TRUE(h1 && h2) << t.lines.text();
    EXPECT_EQ(t.reply("h1"), started(48000, 2));
    EXPECT_EQ(t.reply("h2"), started(48000, 2));
    EXPECT_LT(*h1, *h2);
    EXPECT_GE(t.wait_chunks(*h2, 2).size(), 2u);
    EXPECT_EQ(t.lines.starting_with("AUDIOTAP ").size(),
              t.lines.starting_with("AUDIOTAP ", *h2).size())
        << "a chunk before h2 was answered:\n"
        << t.lines.text();
    // h1 had released the device before h2 activated it.
    const auto calls = t.recorded();
    const auto first_destroy = std::find(calls.begin(), calls.end(), "destroy device");
    const auto second_activate = std::find(
        std::find(calls.begin(), calls.end(), "Activate 1 23") + 1, calls.end(), "Activate 1 23");
    EXPECT_LT(first_destroy, second_activate) << read_file(t.record);
    t.send("AUDIOTAP STOP");
    ASSERT_NO_FATAL_FAILURE(t.reader_barrier("stopped"));
    t.quit();
}

// QUIT still ends the launcher while a stopped capture never comes back.
TEST_F(AudioTapStandin, QuitEndsTheLauncherWhileACaptureIsStuck) {
    Tap t("audiotap-stuck-quit");
    Release never("never");
    ASSERT_TRUE(never.event);
    ASSERT_NO_FATAL_FAILURE(t.start("hang=activation release=" + never.name));
    t.send("AUDIOTAP q1 system");
    ASSERT_TRUE(wait_until([&] { return t.recorded_count("Activate 1 23") == 1; }))
        << read_file(t.record);
    t.send("AUDIOTAP STOP");
    t.quit();
}

TEST_F(AudioTapStandin, EachFailingStepAnswersItsText) {
    Tap t("audiotap-failures");
    ASSERT_NO_FATAL_FAILURE(t.start(""));
    const std::pair<const char*, const char*> steps[] = {
        {"enumerator", "MMDeviceEnumerator unavailable"},
        {"default_device", "no default render device"},
        {"activation", "IAudioClient activation failed"},
        {"mix_format", "GetMixFormat failed"},
        {"initialize", "IAudioClient Initialize (loopback) failed"},
        {"capture_client", "IAudioCaptureClient unavailable"},
        {"start", "IAudioClient Start failed"},
    };
    int n = 0;
    for (auto [step, text] : steps) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(write_file(t.script, std::string("fail=") + step));
        const std::string id = "e" + std::to_string(++n);
        t.send("AUDIOTAP " + id + " system\t0\t20");
        EXPECT_EQ(t.reply(id), failed(text));
        // What was acquired was released before the answer.
        expect_all_released(t);
    }
    // Each start answered once and none streamed; a start after them works.
    ASSERT_NO_FATAL_FAILURE(t.reader_barrier("failed"));
    EXPECT_TRUE(t.lines.starting_with("AUDIOTAP ").empty()) << t.lines.text();
    EXPECT_EQ(t.lines.containing("\"ok\":false,\"code\":\"failed\"").size(), std::size(steps));
    EXPECT_EQ(t.recorded_count("create enumerator"), std::size(steps) - 1);
    EXPECT_EQ(t.recorded_count("Start"), 1u);
    ASSERT_TRUE(write_file(t.script, "packets=none"));
    t.send("AUDIOTAP ok system\t0\t20");
    EXPECT_EQ(t.reply("ok"), started(48000, 2));
    t.quit();
}

} // namespace
