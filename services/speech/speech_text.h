// The plain side of speech: what a SAY line asks for, the SAPI rate a wire rate
// becomes, the utterance counter that decides how a SAY is answered, and the
// reply texts. Standard C++ only; any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelkor::speech {

inline constexpr std::string_view kSayCompleted = "{\"ok\":true}";
inline constexpr std::string_view kSayCutOff = "{\"ok\":false}";
inline constexpr std::string_view kSpeechUnavailable =
    "{\"ok\":false,\"error\":\"speech unavailable\"}";

// The fields after a SAY's reply id; absent ones are empty (rate 0).
struct SayRequest {
    std::string text;  // unescaped
    std::string voice; // a voice token id, unescaped; empty keeps the current voice
    double rate = 0;   // 0.5 is the normal speed
};
SayRequest say_request(std::string_view rest);

// The SAPI rate (-10..10 for the rates the runtime uses) for a wire rate, or
// none when the current rate stays (0 or less, or not a number). Rates too
// large for an int give the largest int, which SAPI refuses.
std::optional<int> sapi_rate(double rate);

struct VoiceRecord {
    std::string id;   // the token id, a registry path
    std::string name; // the token's default value
    std::string lang; // "Language" under the token's attributes
};
// "{\"ok\":true,\"voices\":[...]}".
std::string voices_json(std::span<const VoiceRecord> voices);

// Every SAY and SAYSTOP moves the counter on; a SAY's utterance ran to its end
// only when the counter still holds the number it got. Wraps around after 2^32
// changes, which only matters if that many happen while one utterance speaks.
class UtteranceCounter {
  public:
    std::uint32_t begin() noexcept { return ++value_; }
    void stop() noexcept { ++value_; }
    bool is_current(std::uint32_t number) const noexcept { return value_.load() == number; }

  private:
    std::atomic<std::uint32_t> value_{0};
};

} // namespace zelkor::speech
