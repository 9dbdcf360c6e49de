/*
 * Builds the JavaScript texts for the page, either from embedded files or by joining strings.
 * Names, ids and results pass through json_quote, so quotes or backslashes in them cannot break
 * out of their literals.
 */
#include "webview/detail/engine_scripts.h"

#include "embedded/engine/engine_object_js.h"
#include "embedded/engine/post_function_js.h"
#include "common/json_text.h"

namespace webview::detail {

namespace {

// The .js files end with a line break that is not part of the registered text.
std::string_view without_final_newline(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string_view post_function_script() {
    return without_final_newline(scripts::post_function_js);
}

std::string_view engine_object_script() {
    return without_final_newline(scripts::engine_object_js);
}

// For the names a and b the list becomes ["a","b"]; with no names it is [] and the loop in the
// page does nothing.
std::string bind_script(const std::vector<std::string>& names) {
    std::string list = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += ',';
        list += zelkor::json_quote(names[i]);
    }
    list += ']';
    return "(function() {\n  'use strict';\n  var methods = " + list +
           ";\n  methods.forEach(function(name) {\n    window.__webview__.onBind(name);\n  "
           "});\n})()";
}

std::string bind_now_script(std::string_view name) {
    return "if (window.__webview__) {\nwindow.__webview__.onBind(" + zelkor::json_quote(name) +
           ")\n}";
}

// The result travels as a string literal holding its text: id 1, status 0 and result [2] give
// onReply("1", 0, "[2]").
std::string reply_script(std::string_view id, int status, std::string_view result) {
    return "window.__webview__.onReply(" + zelkor::json_quote(id) + ", " + std::to_string(status) +
           ", " + (result.empty() ? std::string("undefined") : zelkor::json_quote(result)) + ")";
}

} // namespace webview::detail
