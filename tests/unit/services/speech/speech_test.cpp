// The plain rules of speech: how a SAY's fields are read, the SAPI rate a wire
// rate becomes, the VOICES reply and the utterance counter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "services/speech/speech_text.h"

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

TEST(UtteranceCounter, OnlyTheLatestUtteranceIsCurrentUntilStopped) {
    UtteranceCounter counter;
    const auto first = counter.begin();
    EXPECT_TRUE(counter.is_current(first));
    const auto second = counter.begin();
    EXPECT_NE(first, second);
    EXPECT_FALSE(counter.is_current(first)) << "a later SAY cuts the earlier off";
    EXPECT_TRUE(counter.is_current(second));
    counter.stop();
    EXPECT_FALSE(counter.is_current(second)) << "SAYSTOP cuts the running one off";
    const auto third = counter.begin();
    EXPECT_TRUE(counter.is_current(third));
    EXPECT_FALSE(counter.is_current(second));
}

} // namespace
