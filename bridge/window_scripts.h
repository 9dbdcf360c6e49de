// Scripts for secondary windows and popups: each known window either has a
// browser that runs a script at once, or keeps the scripts sent before its
// browser arrived and runs them, in order, when it does. The window registry
// opens, attaches and closes windows here. Plain code; UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::bridge {

class WindowScripts {
  public:
    using Runner = std::function<void(const std::string& script)>;

    // A window without a browser yet. False when the id is "main", empty,
    // "*" or already known.
    bool open(std::string id);
    // The window's browser exists: queued scripts run now, in order, and later
    // ones at once. False for an unknown window.
    bool attach(std::string_view id, Runner run);
    void close(std::string_view id);

    // Runs or queues the script; false (nothing done) for an unknown window.
    bool eval(std::string_view id, std::string script);

    bool contains(std::string_view id) const { return windows_.find(id) != windows_.end(); }
    std::size_t pending(std::string_view id) const;
    // Ids in registry order (ascending bytes).
    std::vector<std::string> ids() const;

  private:
    struct Window {
        Runner run;
        std::vector<std::string> pending;
    };
    std::map<std::string, Window, std::less<>> windows_;
};

// The process's store, shared by the bridge and the window registry.
WindowScripts& secondary_windows();

} // namespace zelkor::bridge
