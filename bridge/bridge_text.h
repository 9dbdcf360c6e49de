// Plain text work of the page bridge: page origins, the three call-id forms,
// the params rewrite that appends the origin, the CALL line and its debug
// trace, secondary-window messages and the scripts the bridge runs in pages.
// Standard C++ only; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkor::bridge {

// scheme://authority of a URL, without a default port; "file://" for files
// and "null" when the URL has no "://".
std::string page_origin(std::string_view url);

// 1 to 64 hexadecimal digits: the ids the main window's engine object makes.
bool is_engine_call_id(std::string_view id);

// Where the answer to a call id goes.
enum class CallTarget {
    runtime, // "q" + digits: a GOT line to the runtime
    window,  // window id ":" digits: window.__zelkResolve in that window
    engine,  // anything else: the engine's resolve in the main window
    none,    // window form with a bad sequence: nowhere
};

struct CallRoute {
    CallTarget target = CallTarget::none;
    std::string_view reply_id;  // runtime: the digits after "q"
    std::string_view window_id; // window
    std::string_view sequence;  // window
};

CallRoute route_call(std::string_view call_id);

// The params array with the page's origin as one more string element. Text
// that is not an array closed by "]" is returned unchanged.
std::string params_with_origin(std::string_view params, std::string_view origin);

// "CALL " + call id + " " + params.
std::string call_line(std::string_view call_id, std::string_view params);

// The debug trace of a main-window call. Calls into the secrets API never
// show their params: those carry stored values in the clear.
std::string call_trace(std::string_view call_id, std::string_view params);

// A secondary window's "seq:payload" message; nothing when the sequence is
// empty, 16 bytes or longer, or not all decimal digits.
struct SecondaryMessage {
    std::string_view sequence;
    std::string_view payload;
};
std::optional<SecondaryMessage> parse_secondary_message(std::string_view message);

// "CALL " + window id ":" seq + " [payload,origin]", both as JSON strings.
std::string secondary_call_line(std::string_view window_id, const SecondaryMessage& message,
                                std::string_view origin);

// window.__zelkResolve(seq,ok,"json") for an answer to a secondary window.
std::string window_resolve_script(std::string_view sequence, int status, std::string_view json);

inline constexpr std::string_view kPrintScript = "window.print()";
inline constexpr std::string_view kAllWindows = "*";

} // namespace zelkor::bridge
