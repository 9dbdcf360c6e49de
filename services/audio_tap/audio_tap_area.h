// The audio tap area: "AUDIOTAP STOP" and "AUDIOTAP " on the pipe reader
// thread, which owns the one capture thread (see audio_capture.h).
#pragma once

#include "host/context.h"

namespace zelkor::audio_tap {

void install(host::Context& context);

} // namespace zelkor::audio_tap
