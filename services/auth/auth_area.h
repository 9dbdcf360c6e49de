// The authentication area: AUTH asks the system's user consent verifier
// whether it can check the user's presence, then shows its prompt with the
// runtime's reason and answers ok true only for a verified user. Steps start
// on the UI thread; completions arrive on runtime threads, which answer or
// post the next step back.
#pragma once

#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::auth {

std::unique_ptr<host::Area> install(host::Context& context);

} // namespace zelkor::auth
