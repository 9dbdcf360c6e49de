/*
 * Keeps the bindings and document scripts of one engine and leaves the window and browser work to
 * virtual methods. A bound name reaches new documents through one shared document script and the
 * current document through eval. A page message travels back by method name to its binding, whose
 * callback runs later from the dispatch queue, and resolve sends the answer to the page the same
 * way. The open-window count is shared by all engines in the process and decides when closing a
 * window ends the message loop.
 */
#include "webview/detail/engine_base.h"

#include "webview/detail/engine_scripts.h"
#include "webview/detail/json.h"

namespace webview::detail {

std::atomic<std::int32_t> engine_base::open_windows_{0};

user_script* engine_base::add_document_script(const std::string& script) {
    user_script record = create_document_script(script);
    scripts_.push_back(std::move(record));
    // A std::list does not move its elements, so this pointer stays valid while more scripts are
    // added.
    return &scripts_.back();
}

bool engine_base::same_document_script(const user_script& a, const user_script& b) const {
    return a.id == b.id;
}

user_script* engine_base::replace_document_script(const user_script& old_script,
                                                  const std::string& new_script) {
    // `old_script` usually lives in the list and is overwritten below.
    const user_script old_copy = old_script;
    // The address finds the record when the caller passed one from the list; the copy is for
    // finding it by id otherwise.
    const user_script* old_address = &old_script;
    // Everything is unregistered and then registered again in list order, so the replaced script
    // keeps its place in the sequence.
    remove_document_scripts(scripts_);

    auto target = scripts_.end();
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
        if (&*it == old_address) {
            target = it;
            break;
        }
    }
    if (target == scripts_.end()) {
        for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
            if (same_document_script(*it, old_copy)) {
                target = it;
                break;
            }
        }
    }

    // Registering pumps messages; scripts added meanwhile are already registered
    // and sit behind the ones walked here.
    const std::size_t count = scripts_.size();
    auto it = scripts_.begin();
    for (std::size_t i = 0; i < count && it != scripts_.end(); ++i, ++it) {
        const std::string text = it == target ? new_script : it->text;
        *it = create_document_script(text);
    }
    return target == scripts_.end() ? nullptr : &*target;
}

void engine_base::handle_page_message(const std::string& message) {
    const std::string method = json_value(message, "method");
    if (method.empty()) return;
    const auto found = bindings_.find(method);
    if (found == bindings_.end()) return;
    // Callback and argument are copied into the closure, so it does not depend on the map entry
    // when it runs.
    dispatch([callback = found->second.callback, arg = found->second.arg,
              id = json_value(message, "id"),
              params = json_value(message, "params")] { callback(id, params, arg); });
}

void engine_base::window_opened() {
    ++open_windows_;
}

void engine_base::window_closed(bool skip_quit) {
    std::int32_t count = open_windows_.load();
    // The loop never takes the counter below zero. On success `count` still holds the old value: 2
    // stores 1 and goes on, 1 stores 0 and terminates.
    while (count > 0 && !open_windows_.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 1 && !skip_quit) terminate();
}

void engine_base::bind(const std::string& name, binding_callback callback, void* arg) {
    if (bindings_.count(name) != 0) throw exception(status_duplicate);
    bindings_.emplace(name, binding{std::move(callback), arg});

    std::vector<std::string> names;
    names.reserve(bindings_.size());
    for (const auto& entry : bindings_)
        names.push_back(entry.first);
    const std::string script = bind_script(names);
    // The first binding adds the script; later ones replace it with a text that lists all names.
    bind_script_ =
        bind_script_ ? replace_document_script(*bind_script_, script) : add_document_script(script);
    eval(bind_now_script(name));
}

void engine_base::resolve(const std::string& id, int status, const std::string& result) {
    dispatch([this, script = reply_script(id, status, result)] { eval(script); });
}

void engine_base::queue_default_size() {
    dispatch([this] {
        // Tested when the closure runs, so a size set after queueing still wins.
        if (size_set_) return;
        set_size(default_width, default_height, hint_none);
        size_set_ = true;
    });
}

void engine_base::add_engine_scripts() {
    add_document_script(std::string(post_function_script()));
    add_document_script(std::string(engine_object_script()));
    init_script_added_ = true;
}

} // namespace webview::detail
