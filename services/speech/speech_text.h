// The plain side of speech: what a SAY line asks for, the SAPI rate a wire rate
// becomes, the book of waiting SAYs that decides how each is answered, and the
// reply texts. Standard C++ only; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::speech {

inline constexpr std::string_view kSayCompleted = "{\"ok\":true}";
inline constexpr std::string_view kSayCutOff = "{\"ok\":false}";
inline constexpr std::string_view kSpeechUnavailable =
    "{\"ok\":false,\"error\":\"speech unavailable\"}";
// The voice refused the text (no engine, no audio device): nothing was spoken.
inline constexpr std::string_view kSpeechFailed = "{\"ok\":false,\"error\":\"speech failed\"}";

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

// The SAYs waiting for their answer, by the voice's stream number. Every SAY
// purges what was queued before it, so an earlier SAY still waiting is cut
// off; it is answered by its own end-of-stream event or, because a purged
// stream need not report one, by the start of any later stream. UI thread.
class UtteranceBook {
  public:
    struct Answer {
        std::string reply_id;
        std::string_view json;
        bool operator==(const Answer&) const = default;
    };

    // A SAY the voice took as stream `stream`; the ones before it are cut off.
    void spoken(std::string reply_id, std::uint32_t stream);
    // SAYSTOP: everything still waiting is cut off, answered now.
    std::vector<Answer> stopped();
    // The voice's start-of-stream event.
    std::vector<Answer> stream_started(std::uint32_t stream);
    // The voice's end-of-stream event: ran to its end unless it was cut off.
    std::vector<Answer> stream_ended(std::uint32_t stream);
    std::size_t waiting() const noexcept { return entries_.size(); }

  private:
    struct Entry {
        std::string reply_id;
        std::uint32_t stream = 0;
        bool cut_off = false;
    };
    std::vector<Entry> entries_;
};

} // namespace zelkor::speech
