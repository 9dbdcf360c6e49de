// The capture thread of the audio tap: WASAPI loopback capture of the default
// playback device, cut into chunk events while `running` stays set. Runs on a
// thread of its own; answers the start request once and sends the chunks.
#pragma once

#include <atomic>

#include "services/audio_tap/audio_tap_text.h"

namespace zelkor::audio_tap {

// The thread body: catches everything. A failing start clears `running`.
void run_capture(AudioTapReq request, std::atomic<bool>& running) noexcept;

} // namespace zelkor::audio_tap
