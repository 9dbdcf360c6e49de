#include "services/audio_tap/audio_capture.h"

#include <windows.h>
#include <audioclient.h>
#include <ksmedia.h>
#include <mmdeviceapi.h>

#include <vector>

#include "common/com_init.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/shell_owners.h"
#include "wire/pipe_transport.h"

namespace zelkor::audio_tap {
namespace {

using UniqueMixFormat = UniqueCoTaskMem<WAVEFORMATEX>;

// One second, in 100-ns units: room for the 10 ms polling loop to fall behind.
constexpr REFERENCE_TIME kBufferDuration = 10'000'000;
constexpr DWORD kPollMs = 10;
// The header declares the GUID but no import library defines it.
constexpr GUID kFloatSubformat = {STATICGUIDOF(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)};

// Declared in acquisition order, so they are released the other way round,
// the mix format last.
struct Session {
    UniqueMixFormat format;
    com_ptr<IMMDeviceEnumerator> enumerator;
    com_ptr<IMMDevice> device;
    com_ptr<IAudioClient> client;
    com_ptr<IAudioCaptureClient> capture;
};

// The step that failed, or nothing when the client has started.
std::optional<CaptureStep> open_session(Session& s) {
    if (!check_hr(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                   __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(s.enumerator.put())),
                  "create the audio device enumerator") ||
        !s.enumerator)
        return CaptureStep::enumerator;
    if (!check_hr(s.enumerator->GetDefaultAudioEndpoint(eRender, eConsole, s.device.put()),
                  "default render device") ||
        !s.device)
        return CaptureStep::default_device;
    if (!check_hr(s.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                     reinterpret_cast<void**>(s.client.put())),
                  "activate IAudioClient") ||
        !s.client)
        return CaptureStep::activation;
    WAVEFORMATEX* format = nullptr;
    const HRESULT got = s.client->GetMixFormat(&format);
    s.format.reset(format);
    if (!check_hr(got, "GetMixFormat") || !format) return CaptureStep::mix_format;
    if (!check_hr(s.client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK,
                                       kBufferDuration, 0, format, nullptr),
                  "IAudioClient Initialize (loopback)"))
        return CaptureStep::initialize;
    if (!check_hr(s.client->GetService(__uuidof(IAudioCaptureClient),
                                       reinterpret_cast<void**>(s.capture.put())),
                  "IAudioCaptureClient") ||
        !s.capture)
        return CaptureStep::capture_client;
    if (!check_hr(s.client->Start(), "IAudioClient Start")) return CaptureStep::start;
    return std::nullopt;
}

MixFormatFacts facts_of(const WAVEFORMATEX& format) {
    MixFormatFacts facts;
    facts.tag = format.wFormatTag;
    facts.channels = format.nChannels;
    facts.samples_per_sec = format.nSamplesPerSec;
    facts.bits_per_sample = format.wBitsPerSample;
    facts.extra_size = format.cbSize;
    // The subformat is there to read only when the extension is.
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= kExtensibleExtraSize) {
        const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
        facts.float_subformat = IsEqualGUID(extensible.SubFormat, kFloatSubformat) != FALSE;
    }
    return facts;
}

// Everything the device has captured so far, appended. A failing call ends
// this drain only.
void drain(IAudioCaptureClient& capture, const SampleFormat& format,
           std::vector<std::int16_t>& chunk) {
    UINT32 packet = 0;
    while (SUCCEEDED(capture.GetNextPacketSize(&packet)) && packet != 0) {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        if (FAILED(capture.GetBuffer(&data, &frames, &flags, nullptr, nullptr))) return;
        const bool silent = (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0 || !data;
        append_samples(chunk, silent ? nullptr : data, frames, format);
        capture.ReleaseBuffer(frames);
    }
}

void stream(const AudioTapReq& request, Session& s, const std::atomic<bool>& running) {
    const SampleFormat format = sample_format_of(facts_of(*s.format.get()));
    wire::send_got(request.reply_id, started_reply(format.rate, format.channels));
    ULONGLONG last = GetTickCount64();
    std::vector<std::int16_t> chunk;
    while (running.load()) {
        drain(*s.capture.get(), format, chunk);
        const ULONGLONG now = GetTickCount64();
        if (now - last >= static_cast<ULONGLONG>(request.interval)) {
            // Silence covers the time since the last cut, which the poll makes
            // longer than the interval, so the stream keeps up with real time.
            if (chunk.empty())
                append_samples(chunk, nullptr, silence_frames(last, now, format.rate), format);
            wire::send_line_while(chunk_line(chunk, format.rate, format.channels, now), running);
            chunk.clear();
            last = now;
        }
        Sleep(kPollMs);
    }
    s.client->Stop();
}

} // namespace

void CaptureRun::wait_for_previous() {
    if (!previous_) return;
    {
        std::unique_lock hold(previous_->lock_);
        previous_->finished_.wait(hold, [&] { return previous_->done_; });
    }
    previous_.reset();
}

void CaptureRun::finish() {
    std::lock_guard hold(lock_);
    done_ = true;
    finished_.notify_all();
}

void run_capture(AudioTapReq request, std::shared_ptr<CaptureRun> run) noexcept {
    try {
        run->wait_for_previous();
        HRESULT init = S_OK;
        const UniqueComInit com = initialize_com(COINIT_MULTITHREADED, init);
        check_hr(init, "CoInitializeEx for the audio tap");
        std::optional<CaptureStep> failed;
        {
            Session session;
            failed = open_session(session);
            if (!failed) stream(request, session, run->running());
        }
        if (failed) wire::send_got(request.reply_id, failed_reply(*failed));
    } catch (...) {
        log_exception("audio tap capture");
    }
    run->finish();
}

} // namespace zelkor::audio_tap
