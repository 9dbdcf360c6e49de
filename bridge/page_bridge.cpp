// Main-window page calls (the "__invoke" binding), answers to calls of every
// form, and the RET, EVAL and PRINT handlers. UI thread.
#include "bridge/page_bridge.h"

#include "bridge/bridge_text.h"
#include "bridge/window_scripts.h"
#include "webview/api.h"
#include "webview/detail/page_messages.h"
#include "wire/command_table.h"
#include "common/diagnostics.h"
#include "wire/pipe_transport.h"
#include "common/utf8.h"
#include "wire/wire_text.h"

namespace zelkor::bridge {
namespace {

using webview::detail::engine_base;

void ret_handler(engine_base* engine, wire::command_args& args) {
    answer_call(engine, args.reply_id, args.number, args.text);
}

void eval_handler(engine_base* engine, wire::command_args& args) {
    eval_command(engine, args.window_id, args.text);
}

void print_handler(engine_base* engine, wire::command_args& args) {
    eval_command(engine, args.window_id, std::string(kPrintScript));
}

} // namespace

void on_invoke(const std::string& id, const std::string& params, void*) {
    try {
        auto& recent = webview::detail::page_messages();
        // The origin lookup also frees the entry of a call that is dropped.
        const auto source = recent.take_source_of(id);
        if (!is_engine_call_id(id)) return;
        const std::string origin =
            source && !source->empty() ? page_origin(to_utf8(*source)) : "null";
        const std::string sent = params_with_origin(params.empty() ? "[]" : params, origin);
        if (zelkor::debug_enabled()) zelkor::write_stderr(call_trace(id, sent));
        wire::send_line(call_line(id, sent));
    } catch (...) {
        // A call that cannot be carried stays pending in the page.
    }
}

void answer_call(engine_base* engine, std::string_view call_id, int status, std::string_view json) {
    const call_route route = route_call(call_id);
    switch (route.target) {
    case call_target::runtime:
        wire::send_got(route.reply_id, json);
        break;
    case call_target::window:
        eval_in_window(route.window_id, window_resolve_script(route.sequence, status, json));
        break;
    case call_target::engine:
        if (engine && !call_id.empty())
            webview::resolve(engine, std::string(call_id), status == 0 ? 0 : 1, std::string(json));
        break;
    case call_target::none:
        break;
    }
}

void eval_in_window(std::string_view window_id, const std::string& script) {
    secondary_windows().eval(window_id, script);
}

void eval_command(engine_base* engine, std::string_view window_id, const std::string& script) {
    const bool all = window_id == kAllWindows;
    if (all || window_id == wire::kMainWindowId) {
        if (engine) webview::eval(engine, script);
        if (!all) return;
        // A script may open or close windows; walk the ids as they were.
        for (const std::string& id : secondary_windows().ids())
            eval_in_window(id, script);
        return;
    }
    eval_in_window(window_id, script);
}

void install_handlers() {
    wire::set_ui_handler(wire::command_id::ret, ret_handler);
    wire::set_ui_handler(wire::command_id::eval, eval_handler);
    wire::set_ui_handler(wire::command_id::print, print_handler);
    wire::set_ui_handler(wire::command_id::print_at, print_handler);
}

} // namespace zelkor::bridge
