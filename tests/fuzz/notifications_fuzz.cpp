// Fuzz target for NOTIFY's texts: whatever the runtime sends, the request is
// cut, the scanner hands out only whole brace-delimited pieces of the text, the
// toast XML is one well-formed toast element, inserted values carry no markup
// characters, a typed reply stays on one line and the balloon texts fit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/notifications/notify_text.h"
#include "wire/wire_text.h"

using namespace zelkor;
using namespace zelkor::notifications;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const NotifyRequest request = notify_request_of(wire::split_tabs(text));

    for (const std::string_view object : scan_action_objects(request.actions)) {
        if (object.size() < 2 || object.front() != '{' || object.back() != '}') __builtin_trap();
        if (object.data() < request.actions.data() ||
            object.data() + object.size() > request.actions.data() + request.actions.size())
            __builtin_trap();
        (void)read_string_member(object, "placeholder");
        (void)is_reply_button(object);
    }

    const std::string xml = toast_xml(request);
    if (!xml.starts_with("<toast><visual><binding template=\"ToastGeneric\"><text>") ||
        !xml.ends_with("</toast>"))
        __builtin_trap();
    std::size_t opened = 0;
    for (const char c : xml) {
        if (c == '<') ++opened;
        if (c == '>' && opened-- == 0) __builtin_trap();
    }
    if (opened != 0) __builtin_trap();

    const std::string escaped = xml_escape(text);
    if (escaped.find_first_of("<>\"'") != std::string::npos) __builtin_trap();

    if (wire::has_line_break(escape_reply(text)) ||
        escape_reply(text).find('\t') != std::string::npos)
        __builtin_trap();
    const std::string line = activation_line(request.id, "action:" + request.title, text);
    if (wire::has_line_break(line) && !wire::has_line_break(request.id + request.title))
        __builtin_trap();

    const BalloonTexts balloon = balloon_texts(request);
    if (balloon.info.size() > kBalloonInfoUnits || balloon.title.size() > kBalloonTitleUnits)
        __builtin_trap();
    return 0;
}
