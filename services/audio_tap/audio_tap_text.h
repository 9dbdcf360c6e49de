// The audio tap's plain side: the start request, what a mix format means for
// conversion, the conversion of captured samples to 16-bit PCM, Base64, and
// the texts of the chunk event and the replies. Plain code; the reader thread
// parses, the capture thread converts and formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::audio_tap {

inline constexpr int kDefaultInterval = 80;
inline constexpr int kMinInterval = 20;
inline constexpr int kMaxInterval = 500;

// Handed by value to the capture thread.
struct AudioTapReq {
    std::string reply_id;
    std::string scope;        // "system" once accepted
    bool second_flag = false; // read, without effect here
    int interval = kDefaultInterval;
};

// The request of "AUDIOTAP <reply id>[ <scope>\t<flag>\t<interval>]"; nothing
// when its scope is refused ("app" is taken as "system").
std::optional<AudioTapReq> audio_tap_request(std::string_view reply_id,
                                             const std::vector<std::string>& fields);

// The interval field as a chunk length: atoi, clamped; absent or empty gives
// the default.
int chunk_interval(const std::string* field);

// The facts of a WAVEFORMATEX (and its extension) that decide the conversion.
struct MixFormatFacts {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samples_per_sec = 0;
    std::uint16_t bits_per_sample = 0;
    std::uint16_t extra_size = 0; // cbSize
    bool float_subformat = false; // SubFormat is IEEE float (meaningful with extra_size >= 22)
};

inline constexpr std::uint16_t kTagPcm = 0x0001;
inline constexpr std::uint16_t kTagIeeeFloat = 0x0003;
inline constexpr std::uint16_t kTagExtensible = 0xFFFE;
inline constexpr std::uint16_t kExtensibleExtraSize = 22;

struct SampleFormat {
    int channels = 2;
    int rate = 48000;
    int bytes_per_sample = 0;
    bool is_float = false;
};

SampleFormat sample_format_of(const MixFormatFacts& facts);

// One captured sample (bytes_per_sample bytes, little-endian) as 16-bit PCM.
std::int16_t convert_sample(const std::uint8_t* sample, const SampleFormat& format);

// Appends frames × channels samples: converted from `data` (which holds
// frames × channels × bytes_per_sample bytes), or zeros when `data` is null
// (a silent packet or one without data).
void append_samples(std::vector<std::int16_t>& chunk, const std::uint8_t* data, std::size_t frames,
                    const SampleFormat& format);

// Frames of silence sent for the milliseconds from tick `from` to tick `to`
// in which nothing was captured. Counted on the tick clock itself, so the
// spans of consecutive chunks add up to the whole span, with no rounding lost.
std::size_t silence_frames(unsigned long long from, unsigned long long to, int rate);

// RFC 4648 standard alphabet with "=" padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// "AUDIOTAP <base64>\t<rate>\t<channels>\t<frames>\t<tick>", the samples
// little-endian.
std::string chunk_line(std::span<const std::int16_t> samples, int rate, int channels,
                       unsigned long long tick);

// The steps of starting a capture, in order, each with its failure text.
enum class CaptureStep {
    enumerator,
    default_device,
    activation,
    mix_format,
    initialize,
    capture_client,
    start,
};
std::string_view failure_text(CaptureStep step);

std::string started_reply(int rate, int channels);
std::string refused_reply();
std::string failed_reply(CaptureStep step);

} // namespace zelkor::audio_tap
