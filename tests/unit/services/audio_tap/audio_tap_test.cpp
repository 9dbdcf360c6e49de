// The audio tap's plain side: the start line as the table cuts it into a
// request, the mix-format rules, sample conversion, Base64 and the texts of
// the chunk event and the replies.
#include <gtest/gtest.h>

#include <cstring>

#include "services/audio_tap/audio_tap_text.h"
#include "wire/command_table.h"
#include "wire/menu_blocks.h"

namespace zelkor::audio_tap {
namespace {

// The line through the command table, then into a request.
std::optional<AudioTapReq> request_of(std::string_view line) {
    const auto args = wire::match_command(line, wire::MenuBuilder{});
    if (!args || args->id != wire::CommandId::audiotap) return std::nullopt;
    return audio_tap_request(args->reply_id, args->fields);
}

TEST(AudioTap, StopIsMatchedBeforeAnyStart) {
    for (const char* line : {"AUDIOTAP STOP", "AUDIOTAP STOP r1", "AUDIOTAP STOPPED system"}) {
        const auto args = wire::match_command(line, wire::MenuBuilder{});
        ASSERT_TRUE(args) << line;
        EXPECT_EQ(args->id, wire::CommandId::audiotap_stop) << line;
    }
    const auto start = wire::match_command("AUDIOTAP STO system", wire::MenuBuilder{});
    ASSERT_TRUE(start);
    EXPECT_EQ(start->id, wire::CommandId::audiotap);
    EXPECT_EQ(start->reply_id, "STO");
}

TEST(AudioTap, StartLinesBecomeRequestsOrRefusals) {
    struct Row {
        const char* line;
        bool accepted;
        const char* reply_id;
        bool second_flag;
        int interval;
    };
    const Row rows[] = {
        {"AUDIOTAP r1 system", true, "r1", false, 80},
        {"AUDIOTAP r2 app", true, "r2", false, 80},
        {"AUDIOTAP r3 system\t1\t40", true, "r3", true, 40},
        {"AUDIOTAP r4 system\t0\t5", true, "r4", false, 20},
        {"AUDIOTAP r5 system\t1x\t9999", true, "r5", false, 500},
        {"AUDIOTAP r6 system\t\t", true, "r6", false, 80},    // empty: the default
        {"AUDIOTAP r6b system\t1", true, "r6b", true, 80},    // absent: the default
        {"AUDIOTAP r6c system\t\t0", true, "r6c", false, 20}, // zero is a number, clamped
        {"AUDIOTAP r7 system\t\t500", true, "r7", false, 500},
        {"AUDIOTAP r8 system\t\t20", true, "r8", false, 20},
        {"AUDIOTAP r9 system\t\t-3", true, "r9", false, 20},
        {"AUDIOTAP r10 system\t\t250ms", true, "r10", false, 250},
        {"AUDIOTAP r11 mic", false, "r11", false, 0},
        {"AUDIOTAP r12 System", false, "r12", false, 0},
        {"AUDIOTAP r13 app ", false, "r13", false, 0},
        {"AUDIOTAP r14", false, "r14", false, 0}, // no fields: no scope
        {"AUDIOTAP r15 ", false, "r15", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        const auto args = wire::match_command(r.line, wire::MenuBuilder{});
        ASSERT_TRUE(args);
        EXPECT_EQ(args->reply_id, r.reply_id);
        const auto request = request_of(r.line);
        ASSERT_EQ(request.has_value(), r.accepted);
        if (!request) continue;
        EXPECT_EQ(request->reply_id, r.reply_id);
        EXPECT_EQ(request->scope, "system");
        EXPECT_EQ(request->second_flag, r.second_flag);
        EXPECT_EQ(request->interval, r.interval);
    }
}

constexpr std::uint16_t kPcm = kTagPcm, kFloat = kTagIeeeFloat, kExt = kTagExtensible;

TEST(AudioTap, MixFormatsDecideRateChannelsAndFloat) {
    struct Row {
        MixFormatFacts facts;
        int channels, rate, bytes;
        bool is_float;
    };
    const Row rows[] = {
        {{kFloat, 2, 48000, 32, 0, false}, 2, 48000, 4, true},
        {{kPcm, 1, 44100, 16, 0, false}, 1, 44100, 2, false},
        {{kPcm, 6, 96000, 24, 0, false}, 6, 96000, 3, false},
        {{kPcm, 0, 0, 32, 0, false}, 2, 48000, 4, false}, // zero: the defaults
        {{kExt, 2, 48000, 32, 22, true}, 2, 48000, 4, true},
        {{kExt, 2, 48000, 32, 30, true}, 2, 48000, 4, true},
        {{kExt, 2, 48000, 32, 21, true}, 2, 48000, 4, false},  // too short to hold the subformat
        {{kExt, 2, 48000, 16, 22, false}, 2, 48000, 2, false}, // PCM subformat
        {{kPcm, 2, 48000, 32, 22, true},
         2,
         48000,
         4,
         false}, // the subformat counts only extensible
        {{kFloat, 2, 48000, 64, 0, false}, 2, 48000, 8, true},
        {{kPcm, 2, 8000, 4, 0, false}, 2, 8000, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "tag " << r.facts.tag << " bits "
                                        << r.facts.bits_per_sample << " cb " << r.facts.extra_size);
        const SampleFormat f = sample_format_of(r.facts);
        EXPECT_EQ(f.channels, r.channels);
        EXPECT_EQ(f.rate, r.rate);
        EXPECT_EQ(f.bytes_per_sample, r.bytes);
        EXPECT_EQ(f.is_float, r.is_float);
    }
}

std::vector<std::uint8_t> float_bytes(std::initializer_list<float> values) {
    std::vector<std::uint8_t> bytes;
    for (float v : values) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

TEST(AudioTap, SamplesConvertToSixteenBits) {
    const SampleFormat f32{2, 48000, 4, true}, f64{2, 48000, 8, true};
    const SampleFormat i16{2, 48000, 2, false}, i24{2, 48000, 3, false}, i32{2, 48000, 4, false};
    const SampleFormat i8{2, 48000, 1, false};
    struct Row {
        const char* what;
        SampleFormat format;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int16_t> expected; // one per sample, bytes / bytes_per_sample of them
    };
    const Row rows[] = {
        // Clamped to -1..1, times 32767, rounded to nearest (ties to even).
        {"float",
         f32,
         float_bytes({-2.0f, -1.0f, -0.5f, 0.0f, 0.25f, 0.3f, 0.5f, 1.0f, 1.5f, -0.00001f}),
         {-32767, -32767, -16384, 0, 8192, 9830, 16384, 32767, 32767, 0}},
        {"float of 8 bytes", f64, std::vector<std::uint8_t>(16, 0x3F), {0, 0}},
        {"int16",
         i16,
         {0x00, 0x80, 0xFF, 0xFF, 0x34, 0x12, 0xFF, 0x7F},
         {-32768, -1, 0x1234, 32767}},
        {"int24: the upper two bytes",
         i24,
         {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB},
         {32767, -32768, 0x1234, -1, -21555}},
        {"int32: shifted right by 16",
         i32,
         {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0x78, 0x56, 0x34, 0x12,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x98, 0xBA, 0xDC, 0xFE},
         {32767, -32768, 0x1234, -1, 0, -292}},
        {"other sizes", i8, {0x7F, 0x80}, {0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<std::int16_t> chunk{7}; // appended after what is there
        const std::size_t frames = r.expected.size() / 2;
        append_samples(chunk, r.bytes.data(), frames, r.format);
        std::vector<std::int16_t> expected{7};
        expected.insert(expected.end(), r.expected.begin(), r.expected.begin() + frames * 2);
        EXPECT_EQ(chunk, expected);
        for (std::size_t i = 0; i < r.expected.size(); ++i)
            EXPECT_EQ(convert_sample(r.bytes.data() + i * r.format.bytes_per_sample, r.format),
                      r.expected[i])
                << "sample " << i;
    }
}

TEST(AudioTap, SilentPacketsAndSilenceFillAreZeros) {
    std::vector<std::int16_t> chunk{1, 2};
    append_samples(chunk, nullptr, 3, SampleFormat{2, 48000, 4, true});
    EXPECT_EQ(chunk, (std::vector<std::int16_t>{1, 2, 0, 0, 0, 0, 0, 0}));
    struct Row {
        unsigned long long from, to;
        int rate;
        std::size_t frames;
    };
    for (const Row r : {Row{0, 80, 48000, 3840}, Row{0, 20, 48000, 960}, Row{0, 500, 48000, 24000},
                        Row{0, 20, 44100, 882}, Row{0, 30, 22050, 661}, Row{0, 500, 192000, 96000},
                        // A poll that cut late: the span, not the interval.
                        Row{1000, 1031, 48000, 1488}, Row{7, 8, 44100, 44}, Row{9, 10, 44100, 45},
                        // Nothing for no time, or a clock that went back.
                        Row{50, 50, 48000, 0}, Row{60, 50, 48000, 0}})
        EXPECT_EQ(silence_frames(r.from, r.to, r.rate), r.frames)
            << r.from << ".." << r.to << " " << r.rate;
    // Consecutive spans add up to the whole, whatever the rate leaves over per
    // millisecond.
    for (const int rate : {44100, 22050, 11025, 48000}) {
        const unsigned long long start = 4'000'000'001ULL;
        unsigned long long tick = start;
        std::size_t total = 0;
        for (const unsigned step : {23u, 31u, 20u, 27u, 503u, 21u, 29u}) {
            total += silence_frames(tick, tick + step, rate);
            tick += step;
        }
        EXPECT_EQ(total, silence_frames(start, tick, rate)) << rate;
        EXPECT_NEAR(double(total), double(tick - start) * rate / 1000, 1.0) << rate;
    }
}

TEST(AudioTap, Base64IsTheStandardAlphabetPadded) {
    auto encode = [](std::string_view text) {
        return base64_encode(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    // RFC 4648's test vectors.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : vectors)
        EXPECT_EQ(encode(plain), coded) << plain;
    const std::uint8_t high[] = {0xFB, 0xFF, 0xBF, 0x00, 0x10};
    EXPECT_EQ(base64_encode(high), "+/+/ABA=");
}

TEST(AudioTap, ChunkLineCarriesLittleEndianSamplesAndTheFormat) {
    const std::int16_t samples[] = {1, -2, 0x1234, -32768};
    EXPECT_EQ(chunk_line(samples, 48000, 2, 123456789012ULL),
              "AUDIOTAP AQD+/zQSAIA=\t48000\t2\t2\t123456789012");
    EXPECT_EQ(chunk_line(samples, 44100, 1, 0), "AUDIOTAP AQD+/zQSAIA=\t44100\t1\t4\t0");
    EXPECT_EQ(chunk_line({}, 48000, 2, 5), "AUDIOTAP \t48000\t2\t0\t5");
}

TEST(AudioTap, RepliesAndFailureTexts) {
    EXPECT_EQ(started_reply(48000, 2), "{\"ok\":true,\"sampleRate\":48000,\"channels\":2}");
    EXPECT_EQ(refused_reply(),
              "{\"ok\":false,\"code\":\"unsupported\",\"message\":\"unknown audioTap scope\"}");
    const std::pair<CaptureStep, const char*> steps[] = {
        {CaptureStep::enumerator, "MMDeviceEnumerator unavailable"},
        {CaptureStep::default_device, "no default render device"},
        {CaptureStep::activation, "IAudioClient activation failed"},
        {CaptureStep::mix_format, "GetMixFormat failed"},
        {CaptureStep::initialize, "IAudioClient Initialize (loopback) failed"},
        {CaptureStep::capture_client, "IAudioCaptureClient unavailable"},
        {CaptureStep::start, "IAudioClient Start failed"},
    };
    for (auto [step, text] : steps)
        EXPECT_EQ(failed_reply(step),
                  std::string("{\"ok\":false,\"code\":\"failed\",\"message\":\"") + text + "\"}");
}

} // namespace
} // namespace zelkor::audio_tap
