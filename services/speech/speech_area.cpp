#include "services/speech/speech_area.h"

#include <windows.h>
#include <sapi.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/detached_thread.h"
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

// Waiting threads hold the voice and the counter, so either outlives the
// area while an utterance is being waited for.
void wait_for_utterance(com_ptr<ISpVoice> voice, std::shared_ptr<const UtteranceCounter> utterances,
                        std::string reply_id, std::uint32_t number) noexcept {
    guarded("speech waiting thread", [&] {
        check_hr(voice->WaitUntilDone(INFINITE), "ISpVoice::WaitUntilDone");
        wire::send_got(reply_id, utterances->is_current(number) ? kSayCompleted : kSayCutOff);
    });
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
    // The one voice, created on the first SAY and kept.
    void do_say(wire::CommandArgs& args) {
        const SayRequest request = say_request(args.text);
        if (!voice_ && (!check_hr(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice,
                                                   reinterpret_cast<void**>(voice_.put())),
                                  "CoCreateInstance(SpVoice)") ||
                        !voice_)) {
            voice_.reset();
            wire::send_got(args.reply_id, kSpeechUnavailable);
            return;
        }
        if (!request.voice.empty()) select_voice(voice_.get(), request.voice);
        if (const auto rate = sapi_rate(request.rate))
            check_hr(voice_->SetRate(*rate), "ISpVoice::SetRate");
        const std::uint32_t number = utterances_->begin();
        check_hr(voice_->Speak(to_utf16(request.text).c_str(),
                               SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr),
                 "ISpVoice::Speak");
        if (!start_detached([voice = voice_,
                             utterances = std::shared_ptr<const UtteranceCounter>(utterances_),
                             id = args.reply_id,
                             number] { wait_for_utterance(voice, utterances, id, number); })) {
            log_win32_failure(GetLastError(), "CreateThread (speech waiting)");
            // Nothing will answer the request: the dispatcher answers it as failed.
            throw std::runtime_error("no thread to wait for the utterance");
        }
    }

    void say_stop() {
        utterances_->stop();
        if (voice_)
            check_hr(voice_->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr),
                     "ISpVoice::Speak(purge)");
    }

    com_ptr<ISpVoice> voice_;
    const std::shared_ptr<UtteranceCounter> utterances_ = std::make_shared<UtteranceCounter>();
};

} // namespace

std::unique_ptr<host::Area> install(host::Context&) {
    return std::make_unique<SpeechArea>();
}

} // namespace zelkor::speech
