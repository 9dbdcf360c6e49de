// The capture area: CAPTURE (a screenshot of one display) and THUMB (the
// shell's thumbnail of a file), each answered with a new PNG file in the
// temporary folder that the runtime owns afterwards. Both run on the UI thread.
#pragma once

#include <string>
#include <string_view>

#include "services/capture/capture_text.h"
#include <memory>

#include "host/area.h"
#include "host/context.h"

namespace zelkor::capture {

std::unique_ptr<host::Area> install(host::Context& context);

// The replies, as the handlers send them: `index_text` as the dispatcher cut
// it; the request as read from THUMB's fields.
std::string capture_reply(std::string_view index_text);
std::string thumb_reply(const ThumbRequest& request);

} // namespace zelkor::capture
