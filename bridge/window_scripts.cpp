/*
 * Keeps a queue of scripts per window until attach supplies a runner, after which eval runs them
 * directly. A window must be opened before attach or eval has an effect, and closing it drops
 * whatever is still queued.
 */
#include "bridge/window_scripts.h"

#include <utility>

namespace zelkor::bridge {

bool WindowScripts::open(std::string id) {
    if (id.empty() || id == "main" || id == "*") return false;
    return windows_.try_emplace(std::move(id)).second;
}

bool WindowScripts::attach(std::string_view id, Runner run) {
    if (!run || !contains(id)) return false;
    const std::string key(id);
    // Scripts queued while the queue drains still run after the earlier ones;
    // a queued script may also close the window.
    for (;;) {
        auto it = windows_.find(key);
        if (it == windows_.end()) return true;
        if (it->second.pending.empty()) {
            // Stored only once the queue is empty: until then eval keeps queueing, so a script
            // sent during the drain cannot overtake older ones.
            it->second.run = std::move(run);
            return true;
        }
        // The batch is moved out first, because a running script may add to pending or erase the
        // entry, which would invalidate the loop.
        const std::vector<std::string> queued = std::exchange(it->second.pending, {});
        for (const std::string& script : queued)
            run(script);
    }
}

void WindowScripts::close(std::string_view id) {
    auto it = windows_.find(id);
    if (it != windows_.end()) windows_.erase(it);
}

bool WindowScripts::eval(std::string_view id, std::string script) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return false;
    if (it->second.run) {
        // A copy, since the script may close its window and destroy the stored runner during the
        // call.
        Runner run = it->second.run;
        run(script);
    } else {
        it->second.pending.push_back(std::move(script));
    }
    return true;
}

std::size_t WindowScripts::pending(std::string_view id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? 0 : it->second.pending.size();
}

std::vector<std::string> WindowScripts::ids() const {
    std::vector<std::string> out;
    out.reserve(windows_.size());
    for (const auto& entry : windows_)
        out.push_back(entry.first);
    return out;
}

WindowScripts& secondary_windows() {
    static WindowScripts store;
    return store;
}

} // namespace zelkor::bridge
