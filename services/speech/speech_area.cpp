#include "services/speech/speech_area.h"

#include <windows.h>
#include <sapi.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "services/speech/speech_text.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"

namespace zelkor::speech {
namespace {

// The voice category's tokens in their order; empty when the category cannot
// be opened or enumerated.
std::vector<com_ptr<ISpObjectToken>> voice_tokens() {
    std::vector<com_ptr<ISpObjectToken>> tokens;
    com_ptr<ISpObjectTokenCategory> category;
    if (!check_hr(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                   IID_ISpObjectTokenCategory,
                                   reinterpret_cast<void**>(category.put())),
                  "CoCreateInstance(SpObjectTokenCategory)") ||
        !category)
        return tokens;
    if (!check_hr(category->SetId(SPCAT_VOICES, FALSE), "ISpObjectTokenCategory::SetId"))
        return tokens;
    com_ptr<IEnumSpObjectTokens> list;
    if (!check_hr(category->EnumTokens(nullptr, nullptr, list.put()),
                  "ISpObjectTokenCategory::EnumTokens") ||
        !list)
        return tokens;
    for (;;) {
        com_ptr<ISpObjectToken> token;
        ULONG fetched = 0;
        if (list->Next(1, token.put(), &fetched) != S_OK || fetched != 1 || !token) break;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::wstring token_id(ISpObjectToken* token) {
    return read_co_wstring(token, &ISpObjectToken::GetId).value_or(std::wstring());
}

// A string value of a token or key, UTF-8; empty when it is absent.
std::string string_value(ISpDataKey* key, const wchar_t* name) {
    const auto text = take_co_wstring([&](LPWSTR* out) { return key->GetStringValue(name, out); });
    return text ? to_utf8(*text) : std::string();
}

VoiceRecord voice_record(ISpObjectToken* token) {
    VoiceRecord voice;
    voice.id = to_utf8(token_id(token));
    voice.name = string_value(token, nullptr);
    com_ptr<ISpDataKey> attributes;
    if (SUCCEEDED(token->OpenKey(L"Attributes", attributes.put())) && attributes)
        voice.lang = string_value(attributes.get(), L"Language");
    return voice;
}

void voices(wire::CommandArgs& args) {
    std::vector<VoiceRecord> records;
    for (const com_ptr<ISpObjectToken>& token : voice_tokens())
        records.push_back(voice_record(token.get()));
    wire::send_got(args.reply_id, voices_json(records));
}

// The first token whose id is exactly `id`; the current voice stays without one.
void select_voice(ISpVoice* voice, const std::string& id) {
    const std::wstring wanted = to_utf16(id);
    for (const com_ptr<ISpObjectToken>& token : voice_tokens()) {
        if (token_id(token.get()) != wanted) continue;
        check_hr(voice->SetVoice(token.get()), "ISpVoice::SetVoice");
        return;
    }
}

// A start-of-stream or end-of-stream event of the voice, as the book reads it.
struct StreamEvent {
    bool started = false;
    std::uint32_t stream = 0;
};

// The events the voice has queued, their parameters freed as SAPI asks.
std::vector<StreamEvent> take_stream_events(ISpVoice* voice) {
    std::vector<StreamEvent> taken;
    SPEVENT events[16];
    for (;;) {
        ULONG fetched = 0;
        if (FAILED(voice->GetEvents(ULONG(std::size(events)), events, &fetched))) break;
        for (ULONG i = 0; i < fetched && i < std::size(events); ++i) {
            SPEVENT& event = events[i];
            if (event.eEventId == SPEI_START_INPUT_STREAM ||
                event.eEventId == SPEI_END_INPUT_STREAM)
                taken.push_back({event.eEventId == SPEI_START_INPUT_STREAM, event.ulStreamNum});
            if (event.elParamType == SPET_LPARAM_IS_TOKEN ||
                event.elParamType == SPET_LPARAM_IS_OBJECT) {
                if (auto* object = reinterpret_cast<IUnknown*>(event.lParam)) object->Release();
            } else if (event.elParamType == SPET_LPARAM_IS_POINTER ||
                       event.elParamType == SPET_LPARAM_IS_STRING) {
                CoTaskMemFree(reinterpret_cast<void*>(event.lParam));
            }
        }
        if (fetched < std::size(events)) break;
    }
    return taken;
}

void send_answers(const std::vector<UtteranceBook::Answer>& answers) {
    for (const UtteranceBook::Answer& answer : answers)
        wire::send_got(answer.reply_id, answer.json);
}

class SpeechArea final : public host::Area {
  public:
    SpeechArea() {
        wire::set_ui_handler(wire::CommandId::voices, voices);
        wire::set_ui_handler(wire::CommandId::say,
                             [this](wire::CommandArgs& args) { do_say(args); });
        wire::set_ui_handler(wire::CommandId::saystop, [this](wire::CommandArgs&) { say_stop(); });
    }

  private:
    // SAPI calls this on the UI thread, from its message loop, whenever the
    // voice has queued an event; the area lives as long as the voice.
    static void __stdcall on_voice_events(WPARAM, LPARAM area) {
        guarded("speech events", [&] { reinterpret_cast<SpeechArea*>(area)->answer_events(); });
    }

    void answer_events() {
        if (!voice_) return;
        for (const StreamEvent& event : take_stream_events(voice_.get()))
            send_answers(event.started ? book_.stream_started(event.stream)
                                       : book_.stream_ended(event.stream));
    }

    // The one voice, created on the first SAY and kept. Without its stream
    // events no SAY could be answered, so a voice that cannot give them is
    // no voice.
    bool have_voice() {
        if (voice_) return true;
        com_ptr<ISpVoice> voice;
        if (!check_hr(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                       reinterpret_cast<void**>(voice.put())),
                      "CoCreateInstance(SpVoice)") ||
            !voice)
            return false;
        constexpr ULONGLONG kStreamEvents =
            SPFEI(SPEI_START_INPUT_STREAM) | SPFEI(SPEI_END_INPUT_STREAM);
        if (!check_hr(voice->SetInterest(kStreamEvents, kStreamEvents), "ISpVoice::SetInterest") ||
            !check_hr(voice->SetNotifyCallbackFunction(&on_voice_events, 0,
                                                       reinterpret_cast<LPARAM>(this)),
                      "ISpVoice::SetNotifyCallbackFunction"))
            return false;
        voice_ = std::move(voice);
        return true;
    }

    void do_say(wire::CommandArgs& args) {
        const SayRequest request = say_request(args.text);
        if (!have_voice()) {
            wire::send_got(args.reply_id, kSpeechUnavailable);
            return;
        }
        // An end already queued came before the purge below: that SAY ran to its end.
        answer_events();
        if (!request.voice.empty()) select_voice(voice_.get(), request.voice);
        if (const auto rate = sapi_rate(request.rate))
            check_hr(voice_->SetRate(*rate), "ISpVoice::SetRate");
        ULONG stream = 0;
        if (!check_hr(voice_->Speak(to_utf16(request.text).c_str(),
                                    SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, &stream),
                      "ISpVoice::Speak")) {
            wire::send_got(args.reply_id, kSpeechFailed);
            return;
        }
        book_.spoken(args.reply_id, stream);
    }

    void say_stop() {
        if (!voice_) return;
        answer_events();
        check_hr(voice_->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr), "ISpVoice::Speak(purge)");
        send_answers(book_.stopped());
    }

    com_ptr<ISpVoice> voice_;
    UtteranceBook book_;
};

} // namespace

std::unique_ptr<host::Area> install(host::Context&) {
    return std::make_unique<SpeechArea>();
}

} // namespace zelkor::speech
