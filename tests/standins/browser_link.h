// Browser mode's connection to the browser host: one loopback TCP connection per
// loaded stand-in, opened on first use when ZELKOR_STANDIN_BROWSER names a port.
// Lines the host sends go the way injected control-pipe lines go.
#pragma once

#include <string>
#include <vector>

namespace standin::browser {

// True when ZELKOR_STANDIN_BROWSER is set: webviews are pages of the browser host.
bool enabled();

// Connects once (a failure is written to standard error and later sends fail).
bool connect();

// Sends one line (fields already escaped); false when the host is not reachable.
bool send(const std::vector<std::string>& fields);

} // namespace standin::browser
