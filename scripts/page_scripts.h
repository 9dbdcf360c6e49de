// The scripts the launcher injects into pages, as embedded at build time from
// the .js files beside this header. Plain code; any thread may read them.
#pragma once

#include <string>
#include <string_view>

namespace zelkor::scripts {

// The client shim: builds window.zelk, window.__emit and the mixer host.
std::string_view client_shim();

// "window.__ZELK_WIN = 'main';"
std::string_view main_window_id();

// Forwards files dropped onto a page as a "zelkor-drop" message.
std::string_view drop_script();

// An immediately invoked function text that ends with "("; the caller appends
// the JSON-quoted term, the case flag, the forward flag and ")".
std::string_view find_script();

// The fixed text after the frameless flag in the bootstrap script.
std::string_view bootstrap_tail();

// The bootstrap script of a secondary window or popup. The id is inserted into
// a single-quoted literal; quotes, backslashes and control characters in it are
// escaped so that an id can never end the literal.
std::string bootstrap_script(std::string_view window_id, bool frameless);

} // namespace zelkor::scripts
