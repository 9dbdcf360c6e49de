// The page bridge: gives every new browser its page side (document scripts,
// the path of its page calls, the browser settings); page calls leave as CALL
// events, the runtime's RET answers them, EVAL and PRINT run script in
// windows. UI thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/area.h"
#include "host/context.h"
#include "webview/detail/engine_base.h"

namespace zelkor::bridge {

// The engine binding "__invoke" of the main window.
void on_invoke(const std::string& id, const std::string& params, void* arg);

// Subscribes the bridge to the seams and registers its command handlers.
std::unique_ptr<host::Area> install(host::Context& context);

// Delivers an answer to a call id of any form: "q" + digits to the runtime as
// GOT, window ":" seq to that window's page ("main" or "" the main page's,
// through the engine), anything else to the main window's engine (nothing
// without one).
void answer_call(webview::detail::engine_base* engine, std::string_view call_id, int status,
                 std::string_view json);

// Runs the script in a secondary window or popup, or queues it until the
// window's browser exists. Unknown ids, "main" and "" do nothing.
void eval_in_window(std::string_view window_id, const std::string& script);

// EVAL: "main" the main window, "*" the main window and then every other
// window in registry order, any other id that window.
void eval_command(webview::detail::engine_base* engine, std::string_view window_id,
                  const std::string& script);

} // namespace zelkor::bridge
