/*
 * Hands out the embedded page scripts and assembles the bootstrap script for one window. The
 * pieces must be joined in the order head, escaped id, flag, tail, because the head leaves a
 * function and a string literal open for the later pieces to close.
 */
#include "scripts/page_scripts.h"

#include "embedded/scripts/bootstrap_js.h"
#include "embedded/scripts/client_shim_js.h"
#include "embedded/scripts/drop_js.h"
#include "embedded/scripts/find_js.h"
#include "embedded/scripts/main_window_id_js.h"

namespace zelkor::scripts {

namespace {

// The guard makes a second injection into the same page return at once, before it can overwrite
// the window id.
constexpr std::string_view kBootstrapHead =
    "(() => {if (window.__zelkShim) return; window.__zelkShim = true;window.__ZELK_WIN = '";

void append_literal_text(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes above 0x7f would be negative and pass for control
        // characters; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // Two hex digits, high half first: a line feed, 0x0a, becomes \x0a.
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0f];
        } else {
            out += c;
        }
    }
}

} // namespace

std::string_view client_shim() {
    return embedded::kClientShimJs;
}
std::string_view main_window_id() {
    return embedded::kMainWindowIdJs;
}
std::string_view drop_script() {
    return embedded::kDropJs;
}
std::string_view find_script() {
    return embedded::kFindJs;
}
std::string_view bootstrap_tail() {
    return embedded::kBootstrapJs;
}

std::string bootstrap_script(std::string_view window_id, bool frameless) {
    std::string script(kBootstrapHead);
    append_literal_text(script, window_id);
    script += "';window.__ZELK_FRAMELESS = ";
    script += frameless ? "true" : "false";
    script += bootstrap_tail();
    return script;
}

} // namespace zelkor::scripts
