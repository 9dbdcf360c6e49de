#include "bridge/window_scripts.h"

#include <utility>

namespace zelkor::bridge {

bool window_scripts::open(std::string id) {
    if (id.empty() || id == "main" || id == "*") return false;
    return windows_.try_emplace(std::move(id)).second;
}

bool window_scripts::attach(std::string_view id, runner run) {
    if (!run || !contains(id)) return false;
    const std::string key(id);
    // Scripts queued while the queue drains still run after the earlier ones;
    // a queued script may also close the window.
    for (;;) {
        auto it = windows_.find(key);
        if (it == windows_.end()) return true;
        if (it->second.pending.empty()) {
            it->second.run = std::move(run);
            return true;
        }
        const std::vector<std::string> queued = std::exchange(it->second.pending, {});
        for (const std::string& script : queued)
            run(script);
    }
}

void window_scripts::close(std::string_view id) {
    auto it = windows_.find(id);
    if (it != windows_.end()) windows_.erase(it);
}

bool window_scripts::eval(std::string_view id, std::string script) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return false;
    if (it->second.run) {
        runner run = it->second.run;
        run(script);
    } else {
        it->second.pending.push_back(std::move(script));
    }
    return true;
}

std::size_t window_scripts::pending(std::string_view id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? 0 : it->second.pending.size();
}

std::vector<std::string> window_scripts::ids() const {
    std::vector<std::string> out;
    out.reserve(windows_.size());
    for (const auto& entry : windows_)
        out.push_back(entry.first);
    return out;
}

window_scripts& secondary_windows() {
    static window_scripts store;
    return store;
}

} // namespace zelkor::bridge
