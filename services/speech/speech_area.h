// The speech area: VOICES (the installed voices), SAY (`do_say`: one shared
// SAPI voice, created on the first SAY and kept for the process, and a
// detached waiting thread per utterance that answers once it ended) and
// SAYSTOP. The handlers run on the UI thread; the waiting threads only wait on
// the voice, read the utterance counter and send their reply.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::speech {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::speech
