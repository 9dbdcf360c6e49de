#include "services/audio_tap/audio_tap_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/text_scan.h"
#include "wire/events.h"

namespace zelkor::audio_tap {

std::optional<AudioTapReq> audio_tap_request(std::string_view reply_id,
                                             const std::vector<std::string>& fields) {
    AudioTapReq request;
    request.reply_id = reply_id;
    if (!fields.empty()) request.scope = fields[0];
    if (request.scope == "app") request.scope = "system";
    if (request.scope != "system") return std::nullopt;
    request.second_flag = fields.size() > 1 && fields[1] == "1";
    request.interval = chunk_interval(fields.size() > 2 ? &fields[2] : nullptr);
    return request;
}

int chunk_interval(const std::string* field) {
    if (!field || field->empty()) return kDefaultInterval;
    return std::clamp(text_atoi(*field), kMinInterval, kMaxInterval);
}

SampleFormat sample_format_of(const MixFormatFacts& facts) {
    SampleFormat format;
    format.channels = facts.channels ? facts.channels : 2;
    format.rate = facts.samples_per_sec ? static_cast<int>(facts.samples_per_sec) : 48000;
    format.bytes_per_sample = facts.bits_per_sample / 8;
    format.is_float = facts.tag == kTagIeeeFloat ||
                      (facts.tag == kTagExtensible && facts.extra_size >= kExtensibleExtraSize &&
                       facts.float_subformat);
    return format;
}

std::int16_t convert_sample(const std::uint8_t* s, const SampleFormat& format) {
    if (format.is_float) {
        if (format.bytes_per_sample != 4) return 0;
        float value;
        std::memcpy(&value, s, sizeof value);
        value = std::clamp(value, -1.0f, 1.0f);
        return static_cast<std::int16_t>(std::lrintf(value * 32767.0f));
    }
    switch (format.bytes_per_sample) {
    case 2:
        return static_cast<std::int16_t>(s[0] | s[1] << 8);
    case 3:
        return static_cast<std::int16_t>(s[1] | s[2] << 8);
    case 4:
        // The upper half of the 32-bit sample.
        return static_cast<std::int16_t>(s[2] | s[3] << 8);
    default:
        return 0;
    }
}

void append_samples(std::vector<std::int16_t>& chunk, const std::uint8_t* data, std::size_t frames,
                    const SampleFormat& format) {
    const std::size_t count = frames * static_cast<std::size_t>(format.channels);
    if (!data) {
        chunk.insert(chunk.end(), count, 0);
        return;
    }
    chunk.reserve(chunk.size() + count);
    const auto stride = static_cast<std::size_t>(format.bytes_per_sample);
    for (std::size_t i = 0; i < count; ++i)
        chunk.push_back(convert_sample(data + i * stride, format));
}

std::size_t silence_frames(unsigned long long from, unsigned long long to, int rate) {
    if (to <= from || rate <= 0) return 0;
    const auto per_second = static_cast<unsigned long long>(rate);
    return static_cast<std::size_t>(to * per_second / 1000 - from * per_second / 1000);
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += kAlphabet[group >> 18];
        out += kAlphabet[group >> 12 & 63];
        out += kAlphabet[group >> 6 & 63];
        out += kAlphabet[group & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        const std::uint32_t group = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[group >> 18];
        out += kAlphabet[group >> 12 & 63];
        out += left == 2 ? kAlphabet[group >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string chunk_line(std::span<const std::int16_t> samples, int rate, int channels,
                       unsigned long long tick) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (std::int16_t sample : samples) {
        const auto bits = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
    const int frames = channels > 0 ? static_cast<int>(bytes.size() / 2 / channels) : 0;
    char tail[96];
    std::snprintf(tail, sizeof tail, "\t%d\t%d\t%d\t%llu", rate, channels, frames, tick);
    return wire::events::kAudiotap + base64_encode(bytes) + tail;
}

std::string_view failure_text(CaptureStep step) {
    switch (step) {
    case CaptureStep::enumerator:
        return "MMDeviceEnumerator unavailable";
    case CaptureStep::default_device:
        return "no default render device";
    case CaptureStep::activation:
        return "IAudioClient activation failed";
    case CaptureStep::mix_format:
        return "GetMixFormat failed";
    case CaptureStep::initialize:
        return "IAudioClient Initialize (loopback) failed";
    case CaptureStep::capture_client:
        return "IAudioCaptureClient unavailable";
    case CaptureStep::start:
        return "IAudioClient Start failed";
    }
    return {};
}

std::string started_reply(int rate, int channels) {
    return "{\"ok\":true,\"sampleRate\":" + std::to_string(rate) +
           ",\"channels\":" + std::to_string(channels) + "}";
}

std::string refused_reply() {
    return "{\"ok\":false,\"code\":\"unsupported\",\"message\":\"unknown audioTap scope\"}";
}

std::string failed_reply(CaptureStep step) {
    return "{\"ok\":false,\"code\":\"failed\",\"message\":\"" + std::string(failure_text(step)) +
           "\"}";
}

} // namespace zelkor::audio_tap
