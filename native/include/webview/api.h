// The engine host's entry points. Each takes the engine pointer and returns a
// status code (errors.h); no exception leaves through them.
#pragma once

#include <string>

#include "webview/detail/engine_base.h"

namespace webview {

using engine = detail::engine_base;
using dispatch_fn = void (*)(engine* e, void* arg);

enum handle_kind : int { handle_window = 0, handle_widget = 1, handle_controller = 2 };

// Creates the host, its three windows and the browser control. A parent that is
// not a window handle itself is read as the address of one. Windows only.
int create_engine(bool debug, void* parent_window, engine** out);
int destroy_engine(engine* e);

int native_handle(engine* e, int kind, void** out);
int bind(engine* e, const std::string& name, detail::binding_callback callback, void* arg);
int resolve(engine* e, const std::string& id, int status, const std::string& result);
int init(engine* e, const std::string& script);
int navigate(engine* e, const std::string& url);
int set_html(engine* e, const std::string& html);
int set_title(engine* e, const std::string& title);
int eval(engine* e, const std::string& script);
int set_size(engine* e, int width, int height, int hint);
int dispatch(engine* e, dispatch_fn fn, void* arg);
int run(engine* e);
int terminate(engine* e);

// The message given with the last failing status on this thread (may be empty).
const std::string& last_error_message();

namespace detail {

// Runs `body` and turns what it raises into a status code.
template <typename Body> int guarded(engine* e, Body&& body) noexcept;

} // namespace detail
} // namespace webview

#include "webview/detail/entry_guard.h"
