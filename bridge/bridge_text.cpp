/*
 * Turns page URLs, call ids and page messages into the text that crosses the bridge. Ids come in
 * three shapes: `q` plus digits for the runtime, `window:sequence` for a secondary window, and the
 * rest for the engine. A secondary window's message is split by `parse_secondary_message` and
 * joined into a window id by `secondary_call_line`; `route_call` later splits that id again, and
 * its sequence goes into `window_resolve_script`. The functions share no state.
 */
#include "bridge/bridge_text.h"

#include <algorithm>

#include "webview/detail/json.h"
#include "wire/events.h"
#include "common/json_text.h"

namespace zelkor::bridge {
namespace {

// True for empty text as well, so callers check for emptiness or length themselves.
bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr std::string_view kSecretsPrefix = "secrets.";

} // namespace

std::string page_origin(std::string_view url) {
    const std::size_t marker = url.find("://");
    if (marker == std::string_view::npos) return "null";
    const std::string scheme = lower_ascii(url.substr(0, marker));
    if (scheme == "file") return "file://";

    std::string_view authority = url.substr(marker + 3);
    // Cut the path, query and fragment first, so that an `@` or `:` in them is not taken for user
    // info or a port.
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    // User info is no part of an origin; its last '@' ends it, as browsers read it.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    const std::size_t colon = authority.rfind(':');
    const std::size_t bracket = authority.rfind(']');
    // A colon inside IPv6 brackets is not a port separator.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || bracket < colon)) {
        const std::string_view port = authority.substr(colon + 1);
        if (port == "0" || (scheme == "http" && port == "80") ||
            (scheme == "https" && port == "443"))
            authority = authority.substr(0, colon);
    }
    std::string origin = scheme;
    origin += "://";
    origin += authority;
    return origin;
}

// Neither `q` nor `:` is a hex digit, so an id accepted here always takes the engine route in
// `route_call`.
bool is_engine_call_id(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), is_hex);
}

// `q12` yields reply id `12`; `popup1:7` yields window `popup1` and sequence `7`. An id whose text
// after the first colon is not all digits, such as `a:b:7`, returns the route as constructed, with
// no target set here.
CallRoute route_call(std::string_view call_id) {
    CallRoute route;
    if (call_id.size() >= 2 && call_id[0] == 'q' && all_digits(call_id.substr(1))) {
        route.target = CallTarget::runtime;
        route.reply_id = call_id.substr(1);
        return route;
    }
    const std::size_t colon = call_id.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view sequence = call_id.substr(colon + 1);
        if (sequence.empty() || !all_digits(sequence)) return route;
        route.target = CallTarget::window;
        route.window_id = call_id.substr(0, colon);
        route.sequence = sequence;
        return route;
    }
    route.target = CallTarget::engine;
    return route;
}

// Appends the origin as the last element: `[1]` becomes `[1,"origin"]`. Text that does not end in
// `]` comes back unchanged.
std::string params_with_origin(std::string_view params, std::string_view origin) {
    if (params.size() < 2 || params.back() != ']') return std::string(params);
    std::size_t first = 1;
    while (first < params.size() && is_blank(params[first]))
        ++first;
    // For `[ ]` the scan stops on the closing bracket, index 2 of 3 characters, so no comma is
    // added.
    const bool empty_array = first == params.size() - 1;
    std::string out(params.substr(0, params.size() - 1));
    if (!empty_array) out += ',';
    out += json_string(origin);
    out += ']';
    return out;
}

std::string call_line(std::string_view call_id, std::string_view params) {
    std::string line = wire::events::kCall;
    line += call_id;
    line += ' ';
    line += params;
    return line;
}

std::string call_trace(std::string_view call_id, std::string_view params) {
    // The shim's params are [request text, origin]; the request names the method.
    const std::string request = webview::detail::json_value(params, std::size_t{0});
    const std::string method = webview::detail::json_value(request, "method");
    // An escape the JSON routines cannot read hides the method: then any
    // mention of the secrets API is enough to keep the params out.
    const bool secret = method.empty() ? params.find("secrets") != std::string_view::npos
                                       : method.starts_with(kSecretsPrefix);
    std::string line = "launcher: CALL ";
    line += call_id;
    line += ' ';
    if (secret) {
        line += method.empty() ? "secrets" : method;
        line += " <redacted>";
    } else {
        line += params;
    }
    line += '\n';
    return line;
}

// Splits at the first colon, so later colons stay in the payload. The sequence must be 1 to 15
// digits.
std::optional<SecondaryMessage> parse_secondary_message(std::string_view message) {
    const std::size_t colon = message.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view sequence = message.substr(0, colon);
    if (sequence.empty() || sequence.size() >= 16 || !all_digits(sequence)) return std::nullopt;
    return SecondaryMessage{sequence, message.substr(colon + 1)};
}

std::string secondary_call_line(std::string_view window_id, const SecondaryMessage& message,
                                std::string_view origin) {
    std::string line = wire::events::kCall;
    line += window_id;
    line += ':';
    line += message.sequence;
    line += " [";
    line += json_string(message.payload);
    line += ',';
    line += json_string(origin);
    line += ']';
    return line;
}

// The sequence enters the script unquoted, so it must be digits only, which `route_call` ensures
// for window ids. The JSON travels as a string literal: status 0 with `{}` for sequence 7 gives
// `window.__zelkResolve(7,true,"{}")`.
std::string window_resolve_script(std::string_view sequence, int status, std::string_view json) {
    std::string script = "window.__zelkResolve(";
    script += sequence;
    script += status == 0 ? ",true," : ",false,";
    script += json_string(json);
    script += ')';
    return script;
}

} // namespace zelkor::bridge
