// The speech area: VOICES (the installed voices), SAY (`do_say`: one shared
// SAPI voice, created on the first SAY and kept for the process, which reports
// the start and end of each utterance's stream) and SAYSTOP. Everything runs
// on the UI thread: the handlers, and the voice's event callback, which SAPI
// calls from the thread's message loop and which answers the SAYs.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::speech {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::speech
