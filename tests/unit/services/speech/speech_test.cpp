// The plain rules of speech: how a SAY's fields are read, the SAPI rate a wire
// rate becomes, the VOICES reply and the book of waiting SAYs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "services/speech/speech_text.h"

namespace zelkor::speech {
void PrintTo(const UtteranceBook::Answer& answer, std::ostream* out) {
    *out << answer.reply_id << " " << answer.json;
}
} // namespace zelkor::speech

namespace {

using namespace zelkor::speech;

TEST(SayRequest, FieldsAreUnescapedAndTheRateIsReadWithAtof) {
    const struct {
        const char* rest;
        const char* text;
        const char* voice;
        double rate;
    } cases[] = {
        {"hello\tvoice-a\t1.0", "hello", "voice-a", 1.0},
        {"a\\tb\\nc\\\\d\\q", "a\tb\nc\\dq", "", 0}, // unescaped, trailing fields absent
        {"x\\", "x\\", "", 0},                       // a final backslash stays
        {"", "", "", 0},
        {"\t\t", "", "", 0}, // all empty
        {"hi\tHKEY\\\\A\\\\B\t0.25xyz", "hi", "HKEY\\A\\B", 0.25},
        {"hi\t\t  -2", "hi", "", -2}, // atof skips leading space
        {"hi\t\tfast", "hi", "", 0},  // no number
        {"<speak>x</speak>\t\t1e1\textra", "<speak>x</speak>", "", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        const SayRequest request = say_request(c.rest);
        EXPECT_EQ(request.text, c.text);
        EXPECT_EQ(request.voice, c.voice);
        EXPECT_DOUBLE_EQ(request.rate, c.rate);
    }
}

TEST(SapiRate, TwentyTimesTheDistanceFromHalfTruncatedForPositiveRates) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double rate;
        std::optional<int> sapi;
    } cases[] = {
        {1.0, 10},
        {0.25, -5},
        {0.5, 0},
        {0.0, std::nullopt},
        {-1.0, std::nullopt},
        {0.01, -9},
        {0.001, -9},
        {0.56, 1},
        {0.54, 0},
        {0.46, 0},
        {0.44, -1}, // toward zero
        {1.5, 20},
        {2.0, 30},
        {1e300, std::numeric_limits<int>::max()},
        {inf, std::numeric_limits<int>::max()},
        {-inf, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(sapi_rate(c.rate), c.sapi);
    }
}

TEST(VoicesJson, OneObjectPerVoiceInOrderWithQualityDefault) {
    EXPECT_EQ(voices_json({}), "{\"ok\":true,\"voices\":[]}");
    const std::vector<VoiceRecord> voices = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\A", "Voice \"A\"",
         "409;9"},
        {"id-b", "", ""},
        {"id\tc", "Z\xc3\xbcrich", "\x01"},
    };
    EXPECT_EQ(voices_json(voices),
              "{\"ok\":true,\"voices\":["
              "{\"id\":\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsoft\\\\Speech\\\\Voices\\\\Tokens"
              "\\\\A\",\"name\":\"Voice \\\"A\\\"\",\"lang\":\"409;9\",\"quality\":\"default\"},"
              "{\"id\":\"id-b\",\"name\":\"\",\"lang\":\"\",\"quality\":\"default\"},"
              "{\"id\":\"id\\tc\",\"name\":\"Z\xc3\xbcrich\",\"lang\":\"\\u0001\","
              "\"quality\":\"default\"}]}");
}

// A script of what the area hears, one step a line, and the answers each
// step gives: "say <id> <stream>", "start <stream>", "end <stream>", "stop".
TEST(UtteranceBook, EachSayIsAnsweredOnceByItsOwnEndOrALaterStart) {
    using Answers = std::vector<UtteranceBook::Answer>;
    struct Step {
        const char* what;
        std::uint32_t stream;
        const char* id;
        Answers answers;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"one SAY runs to its end",
         {{"say", 1, "a", {}}, {"start", 1, "", {}}, {"end", 1, "", {{"a", kSayCompleted}}}}},
        {"a later SAY cuts the earlier off when it starts",
         {{"say", 1, "a", {}},
          {"start", 1, "", {}},
          {"say", 2, "b", {}},
          {"start", 2, "", {{"a", kSayCutOff}}},
          {"end", 2, "", {{"b", kSayCompleted}}}}},
        {"a purged stream that still reports its end is cut off",
         {{"say", 1, "a", {}},
          {"start", 1, "", {}},
          {"say", 2, "b", {}},
          {"end", 1, "", {{"a", kSayCutOff}}},
          {"start", 2, "", {}},
          {"end", 2, "", {{"b", kSayCompleted}}}}},
        {"an end heard before the next SAY completed it",
         {{"say", 1, "a", {}},
          {"start", 1, "", {}},
          {"end", 1, "", {{"a", kSayCompleted}}},
          {"say", 2, "b", {}},
          {"start", 2, "", {}}}},
        {"the start of the earlier one's own stream does not cut it off",
         {{"say", 1, "a", {}},
          {"say", 2, "b", {}},
          {"start", 1, "", {}},
          {"start", 2, "", {{"a", kSayCutOff}}}}},
        {"three quick SAYs: the two earlier are cut off by the last start",
         {{"say", 1, "a", {}},
          {"say", 2, "b", {}},
          {"say", 3, "c", {}},
          {"start", 3, "", {{"a", kSayCutOff}, {"b", kSayCutOff}}},
          {"end", 3, "", {{"c", kSayCompleted}}}}},
        {"SAYSTOP answers what waits at once, and later events of it nothing",
         {{"say", 1, "a", {}},
          {"start", 1, "", {}},
          {"stop", 0, "", {{"a", kSayCutOff}}},
          {"end", 1, "", {}},
          {"stop", 0, "", {}}}},
        {"events of streams nobody waits for answer nothing",
         {{"start", 7, "", {}}, {"end", 7, "", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UtteranceBook book;
        std::size_t said = 0, answered = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(step.what) + " " + std::to_string(step.stream));
            const std::string what = step.what;
            Answers got;
            if (what == "say") {
                book.spoken(step.id, step.stream);
                ++said;
            } else if (what == "start") {
                got = book.stream_started(step.stream);
            } else if (what == "end") {
                got = book.stream_ended(step.stream);
            } else {
                got = book.stopped();
            }
            EXPECT_EQ(got, step.answers);
            answered += got.size();
        }
        EXPECT_EQ(book.waiting(), said - answered);
    }
}

} // namespace
