// Entry points that need nothing of the platform; create_engine lives with the
// Win32 engine.
#include "webview/api.h"

namespace webview {

namespace {

// One message per thread, so a failure on one thread does not overwrite the text another is about
// to read. The reference from last_error_message shows later changes too; copy the string to keep
// it.
thread_local std::string last_message;

} // namespace

const std::string& last_error_message() {
    return last_message;
}

// If storing fails, the message is cleared, so that an older text is not taken for the new
// failure's.
void detail::remember_error(std::string message) noexcept {
    try {
        last_message = std::move(message);
    } catch (...) {
        last_message.clear();
    }
}

// After the delete the caller's pointer dangles and must not be passed to any entry point again.
int destroy_engine(engine* e) {
    return detail::guarded(e, [](engine& self) { delete &self; });
}

// An unknown kind is raised as an exception and leaves as a status code through guarded. out is
// written last, so a throw on the way leaves it untouched; with a null out the handle is still
// requested but not stored.
int native_handle(engine* e, int kind, void** out) {
    return detail::guarded(e, [&](engine& self) {
        detail::result<void*> handle;
        switch (kind) {
        case handle_window:
            handle = self.window_handle();
            break;
        case handle_widget:
            handle = self.widget_handle();
            break;
        case handle_controller:
            handle = self.controller_handle();
            break;
        default:
            throw exception(status_invalid_argument);
        }
        void* value = handle.value();
        if (out) *out = value;
    });
}

// Capturing by reference is enough because the body runs before guarded returns. The callback is
// moved on, as this function already has its own copy.
int bind(engine* e, const std::string& name, detail::binding_callback callback, void* arg) {
    return detail::guarded(e, [&](engine& self) { self.bind(name, std::move(callback), arg); });
}

int resolve(engine* e, const std::string& id, int status, const std::string& result) {
    return detail::guarded(e, [&](engine& self) { self.resolve(id, status, result); });
}

int init(engine* e, const std::string& script) {
    return detail::guarded(e, [&](engine& self) { self.init(script); });
}

int navigate(engine* e, const std::string& url) {
    // The browser refuses an empty URL; a blank page is what a caller means by it.
    return detail::guarded(e,
                           [&](engine& self) { self.navigate(url.empty() ? "about:blank" : url); });
}

int set_html(engine* e, const std::string& html) {
    return detail::guarded(e, [&](engine& self) { self.set_html(html); });
}

int set_title(engine* e, const std::string& title) {
    return detail::guarded(e, [&](engine& self) { self.set_title(title); });
}

int eval(engine* e, const std::string& script) {
    return detail::guarded(e, [&](engine& self) { self.eval(script); });
}

int set_size(engine* e, int width, int height, int hint) {
    return detail::guarded(e, [&](engine& self) { self.set_size(width, height, hint); });
}

int dispatch(engine* e, dispatch_fn fn, void* arg) {
    return detail::guarded(e, [&](engine& self) {
        // Refused here, where the caller still gets a status, and not when the queued call would
        // jump through the null pointer.
        if (fn == nullptr) throw exception(status_invalid_argument);
        engine* target = &self;
        // The inner lambda copies its three values, since it may run after this function has
        // returned and its locals are gone. Whatever arg points to must stay alive until fn has
        // run.
        self.dispatch([fn, target, arg] { fn(target, arg); });
    });
}

int run(engine* e) {
    return detail::guarded(e, [](engine& self) { self.run(); });
}

int terminate(engine* e) {
    return detail::guarded(e, [](engine& self) { self.terminate(); });
}

} // namespace webview
