/*
 * Holds the text work behind a notification, from the command's fields to the toast XML or balloon
 * texts, and back from an activation to an event line. toast_xml calls toast_actions, which scans
 * the button list for objects and reads their members with a small tolerant reader rather than a
 * full JSON parser. The button ids it writes behind kActionPrefix are what activation_line later
 * recognises and strips, so the two must agree. No state is kept between calls.
 */
#include "services/notifications/notify_text.h"

#include "common/utf8.h"
#include "wire/events.h"
#include "wire/wire_text.h"

namespace zelkor::notifications {

NotifyRequest notify_request_of(const std::vector<std::string>& fields) {
    // Each field is copied into a string of its own, so the request does not depend on the
    // command's storage.
    auto field = [&](std::size_t i) { return std::string(wire::field_or_empty(fields, i)); };
    NotifyRequest request;
    request.id = field(0);
    request.title = field(1);
    request.body = field(2);
    request.subtitle = field(3);
    request.sound = field(4) == "1";
    request.actions = wire::wire_unescape(field(5));
    return request;
}

namespace {

// The text with each byte `substitute` gives a replacement for replaced.
template <typename Substitute>
std::string substituted(std::string_view text, Substitute substitute) {
    std::string out;
    out.reserve(text.size());
    // Working byte by byte is sound for UTF-8, because the characters replaced are ASCII and never
    // occur inside a longer sequence.
    for (const char c : text) {
        if (const char* replacement = substitute(c))
            out += replacement;
        else
            out += c;
    }
    return out;
}

} // namespace

std::string xml_escape(std::string_view text) {
    // One pass over the input means inserted entities are not escaped again: < becomes &lt; and
    // not &amp;lt;.
    return substituted(text, [](char c) -> const char* {
        switch (c) {
        case '"':
            return "&quot;";
        case '&':
            return "&amp;";
        case '\'':
            return "&apos;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return nullptr;
        }
    });
}

std::vector<std::string_view> scan_action_objects(std::string_view actions) {
    std::vector<std::string_view> objects;
    bool in_string = false;
    std::size_t depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const char c = actions[i];
        // Braces inside strings do not count: [{"id":"a}"},{"id":"b"}] gives two objects. A
        // backslash skips the byte after it, so an escaped quote does not end the string.
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{') {
            // Only the outermost brace sets the start; nested objects just raise the depth and
            // stay part of their parent.
            if (depth++ == 0) start = i;
        } else if (c == '}' && depth > 0) {
            if (--depth == 0) objects.push_back(actions.substr(start, i - start + 1));
        }
    }
    return objects;
}

namespace {

std::size_t skip_blanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    return pos;
}

// Where the value after the first quoted key begins: past its colon and the
// blanks after it. Nothing without the key or the colon.
std::optional<std::size_t> value_start(std::string_view object, std::string_view key) {
    // The quotes are part of the search, so looking for id does not stop at "guid".
    const std::string quoted = "\"" + std::string(key) + "\"";
    const std::size_t at = object.find(quoted);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t colon = object.find(':', at + quoted.size());
    if (colon == std::string_view::npos) return std::nullopt;
    // The result may equal the object's size when nothing follows the colon; callers must check
    // before indexing, though substr at that position is still valid and empty.
    return skip_blanks(object, colon + 1);
}

} // namespace

std::optional<std::string> read_string_member(std::string_view object, std::string_view key) {
    const auto start = value_start(object, key);
    if (!start || *start >= object.size() || object[*start] != '"') return std::nullopt;
    std::string value;
    for (std::size_t i = *start + 1; i < object.size(); ++i) {
        const char c = object[i];
        if (c == '"') return value;
        if (c != '\\') {
            value += c;
            continue;
        }
        // A backslash as the very last byte leaves the string unfinished, so the result is
        // nothing.
        if (++i == object.size()) break;
        switch (object[i]) {
        case 'r':
            value += '\r';
            break;
        case 't':
            value += '\t';
            break;
        case 'n':
            value += '\n';
            break;
        default:
            value += object[i];
        }
    }
    return std::nullopt;
}

bool is_reply_button(std::string_view object) {
    const auto start = value_start(object, "reply");
    return start && object.substr(*start).starts_with("true");
}

ToastActions toast_actions(std::string_view actions_text) {
    ToastActions out;
    for (const std::string_view object : scan_action_objects(actions_text)) {
        const auto id = read_string_member(object, "id");
        if (!id) continue;
        // Tested after the id, so objects without one use up no place and are not counted as
        // dropped. The loop goes on past the limit to count: seven buttons with ids give five
        // actions and dropped = 2.
        if (out.actions.size() == kMaxToastActions) {
            ++out.dropped;
            continue;
        }
        const std::string title = read_string_member(object, "title").value_or(*id);
        const std::string arguments = std::string(kActionPrefix) + *id;
        std::string action =
            "<action content=\"" + xml_escape(title) + "\" arguments=\"" + xml_escape(arguments);
        if (is_reply_button(object)) {
            // Only the first reply button creates the box, so its placeholder wins; later ones
            // refer to the same box by the id reply.
            if (out.input.empty())
                out.input = "<input id=\"reply\" type=\"text\" placeHolderContent=\"" +
                            xml_escape(read_string_member(object, "placeholder").value_or("")) +
                            "\"/>";
            action += "\" hint-inputId=\"reply\"/>";
        } else {
            action += "\"/>";
        }
        out.actions.push_back(std::move(action));
    }
    return out;
}

std::string toast_xml(const NotifyRequest& request) {
    auto text_line = [](std::string_view text) { return "<text>" + xml_escape(text) + "</text>"; };
    std::string xml = "<toast><visual><binding template=\"ToastGeneric\">";
    // The title line is written even when empty, while an empty body or subtitle adds no line.
    xml += text_line(request.title);
    if (!request.body.empty()) xml += text_line(request.body);
    if (!request.subtitle.empty()) xml += text_line(request.subtitle);
    xml += "</binding></visual>";
    if (!request.actions.empty()) {
        const ToastActions buttons = toast_actions(request.actions);
        // The actions text may hold no usable button, in which case no empty actions element is
        // written.
        if (!buttons.input.empty() || !buttons.actions.empty()) {
            xml += "<actions>" + buttons.input;
            for (const std::string& action : buttons.actions)
                xml += action;
            xml += "</actions>";
        }
    }
    if (!request.sound) xml += "<audio silent=\"true\"/>";
    xml += "</toast>";
    return xml;
}

std::string escape_reply(std::string_view reply) {
    // Doubling the backslash keeps a typed \n (two characters) apart from a real line break: the
    // first becomes \\n, the second \n. Escaping tabs keeps the reply from adding fields to the
    // tab-separated event.
    return substituted(reply, [](char c) -> const char* {
        switch (c) {
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default:
            return nullptr;
        }
    });
}

std::string activation_line(std::string_view id, std::string_view arguments,
                            std::string_view reply) {
    // Arguments without the prefix, empty ones included, count as a click on the body, and any
    // reply is ignored.
    if (!arguments.starts_with(kActionPrefix)) return wire::events::kNotifyclick + std::string(id);
    std::string line = wire::events::kNotifyaction;
    line += id;
    line += '\t';
    line += arguments.substr(kActionPrefix.size());
    // Written even when the reply is empty, so a button event has both tabs: id 7, action:ok and
    // no reply give 7, TAB, ok, TAB.
    line += '\t';
    line += escape_reply(reply);
    return line;
}

std::wstring cut_utf16(std::wstring text, std::size_t units) {
    if (text.size() <= units) return text;
    const auto last = static_cast<unsigned>(units > 0 ? text[units - 1] : 0);
    // A high surrogate in the last kept place has its other half beyond the cut, so it goes too:
    // with 63 units allowed and a pair at indexes 62 and 63, 62 units remain. A low surrogate
    // there ends a whole pair and stays.
    if (units > 0 && last >= 0xD800 && last <= 0xDBFF) --units;
    text.resize(units);
    return text;
}

BalloonTexts balloon_texts(const NotifyRequest& request) {
    const std::string info =
        request.subtitle.empty() ? request.body : request.subtitle + "\n" + request.body;
    BalloonTexts out;
    // Converted before cutting, because the limits count UTF-16 units and not UTF-8 bytes.
    out.info = cut_utf16(to_utf16(info), kBalloonInfoUnits);
    out.title = cut_utf16(to_utf16(request.title), kBalloonTitleUnits);
    out.flags = request.sound ? kBalloonInfoIcon : kBalloonInfoIcon | kBalloonNoSound;
    return out;
}

} // namespace zelkor::notifications
