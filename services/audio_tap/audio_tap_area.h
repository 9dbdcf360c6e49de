// The audio tap area: "AUDIOTAP STOP" and "AUDIOTAP " on the pipe reader
// thread, which owns the one capture thread (see audio_capture.h).
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::audio_tap {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::audio_tap
