#include "services/speech/speech_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/json_text.h"
#include "common/text_scan.h"
#include "wire/wire_text.h"

namespace zelkor::speech {

SayRequest say_request(std::string_view rest) {
    const std::vector<std::string> fields = wire::split_tabs(rest);
    SayRequest request;
    request.text = wire::wire_unescape(wire::field_or_empty(fields, 0));
    request.voice = wire::wire_unescape(wire::field_or_empty(fields, 1));
    request.rate = text_atof(wire::field_or_empty(fields, 2));
    return request;
}

std::optional<int> sapi_rate(double rate) {
    if (!(rate > 0)) return std::nullopt;
    const double scaled = 20 * (rate - 0.5);
    // Converting a double beyond int's range is undefined, so huge rates stop at
    // the edge.
    if (scaled >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(scaled);
}

std::string voices_json(std::span<const VoiceRecord> voices) {
    std::string json = "{\"ok\":true,\"voices\":[";
    for (std::size_t i = 0; i < voices.size(); ++i) {
        if (i > 0) json += ',';
        json += "{\"id\":" + json_string(voices[i].id) +
                ",\"name\":" + json_string(voices[i].name) +
                ",\"lang\":" + json_string(voices[i].lang) + ",\"quality\":\"default\"}";
    }
    json += "]}";
    return json;
}

void UtteranceBook::spoken(std::string reply_id, std::uint32_t stream) {
    for (Entry& entry : entries_)
        entry.cut_off = true;
    entries_.push_back({std::move(reply_id), stream, false});
}

std::vector<UtteranceBook::Answer> UtteranceBook::stopped() {
    std::vector<Answer> answers;
    for (Entry& entry : entries_)
        answers.push_back({std::move(entry.reply_id), kSayCutOff});
    entries_.clear();
    return answers;
}

std::vector<UtteranceBook::Answer> UtteranceBook::stream_started(std::uint32_t stream) {
    std::vector<Answer> answers;
    std::erase_if(entries_, [&](Entry& entry) {
        if (!entry.cut_off || entry.stream == stream) return false;
        answers.push_back({std::move(entry.reply_id), kSayCutOff});
        return true;
    });
    return answers;
}

std::vector<UtteranceBook::Answer> UtteranceBook::stream_ended(std::uint32_t stream) {
    std::vector<Answer> answers;
    std::erase_if(entries_, [&](Entry& entry) {
        if (entry.stream != stream) return false;
        answers.push_back({std::move(entry.reply_id), entry.cut_off ? kSayCutOff : kSayCompleted});
        return true;
    });
    return answers;
}

} // namespace zelkor::speech
