// Window ids, the per-window records and the ordered window registry, with the
// lookups every window command uses. Plain code: the window handle is a template
// parameter (the platform side stores HWND), the platform's own per-window
// part (controller, webview) rides along as `Extra`, and what only the main
// window has as `Main`. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wire/events.h"

namespace zelkor::windows {

struct NoExtra {};

// "main" and the empty id both name the main window.
inline bool is_main_id(std::string_view id) {
    return id.empty() || id == "main";
}

// "*" addresses every window on the wire, so no window may carry it as its own id.
inline bool is_every_window_id(std::string_view id) {
    return id == "*";
}

inline bool is_popup_id(std::string_view id) {
    return id.starts_with("popup");
}

// What fullscreen restores: styles and the window placement as the platform
// keeps it.
template <class Placement> struct FullscreenSave {
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    Placement placement{};
};

// Fullscreen on the main window: asking for the state it already has does nothing.
template <class Placement> class FullscreenTracker {
  public:
    bool active() const { return active_; }

    // Saves what to restore; false (and the first save stays) when already on.
    bool enter(std::uint32_t style, std::uint32_t ex_style, const Placement& placement) {
        if (active_) return false;
        active_ = true;
        saved_ = {style, ex_style, placement};
        return true;
    }
    // What to restore; nothing when already off.
    std::optional<FullscreenSave<Placement>> leave() {
        if (!active_) return std::nullopt;
        active_ = false;
        return saved_;
    }

  private:
    bool active_ = false;
    FullscreenSave<Placement> saved_{};
};

// What only the main window has: the engine hosts it, it may wait for its
// first "show", leave the taskbar, hide on close, and go fullscreen.
template <class Placement> struct MainOnly {
    bool square_corners = false;
    FullscreenTracker<Placement> fullscreen;
    std::string level = "normal";
    bool click_through = false;
    bool hide_on_close = false;
    bool presence_off = false;
    bool deferred_show_pending = false; // waits for its first "show"
};

// One record per window, the main window's included; only the main window's
// carries `main`.
template <class Handle, class Extra = NoExtra, class Main = NoExtra> struct WindowRecord {
    Handle window{};
    bool transparent = false;
    bool frameless = false;
    int min_width = 0; // logical pixels; 0 means no floor
    int min_height = 0;
    std::string start_url;
    bool menu_bar_shown = true;
    Extra extra{};
    std::optional<Main> main;
};

// The id a record is kept under: the empty id is the main window's other name.
inline std::string_view record_key(std::string_view id) {
    return id.empty() ? std::string_view("main") : id;
}

// Walks visit the main window first, then the others in ascending byte order
// (std::string compares its bytes as unsigned char).
struct MainFirst {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const bool a_main = a == "main", b_main = b == "main";
        if (a_main || b_main) return a_main && !b_main;
        return a < b;
    }
};

// The ordered map id -> record.
template <class Record> class WindowRegistry {
  public:
    using Handle = decltype(Record{}.window);
    using Map = std::map<std::string, Record, MainFirst>;

    // False (and nothing changes) when the id is already registered.
    bool insert(std::string_view id, Record record) {
        return records_.try_emplace(std::string(record_key(id)), std::move(record)).second;
    }

    // Takes the entry out; the record lives on in the returned node.
    typename Map::node_type extract(std::string_view id) {
        auto it = records_.find(record_key(id));
        if (it == records_.end()) return {};
        return records_.extract(it);
    }

    bool contains(std::string_view id) const {
        return records_.find(record_key(id)) != records_.end();
    }

    Record* find(std::string_view id) { return find_in(records_, id); }
    const Record* find(std::string_view id) const { return find_in(records_, id); }

    // The id of the first record, in walk order, whose window is `window`;
    // empty when none is.
    std::string id_of(const Handle& window) const {
        for (const auto& [id, record] : records_)
            if (record.window == window) return id;
        return {};
    }
    Record* find_window(const Handle& window) {
        for (auto& [id, record] : records_)
            if (record.window == window) return &record;
        return nullptr;
    }

    bool empty() const { return records_.empty(); }
    std::size_t size() const { return records_.size(); }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }
    auto begin() { return records_.begin(); }
    auto end() { return records_.end(); }

  private:
    template <class M>
    static auto find_in(M& records, std::string_view id) -> decltype(&records.begin()->second) {
        auto it = records.find(record_key(id));
        return it == records.end() ? nullptr : &it->second;
    }

    Map records_;
};

// id -> window handle; none for an id that names no record (the main ids in
// no-main-window mode among them).
template <class Record>
std::optional<typename WindowRegistry<Record>::Handle>
window_of(std::string_view id, const WindowRegistry<Record>& registry) {
    if (const Record* record = registry.find(id)) return record->window;
    return std::nullopt;
}

// The window WINCLOSE posts WM_CLOSE to: never the main window, which closes
// only when the user or the runtime ends the app.
template <class Record>
std::optional<typename WindowRegistry<Record>::Handle>
winclose_target(std::string_view id, const WindowRegistry<Record>& registry) {
    const Record* record = registry.find(id);
    if (!record || record->main) return std::nullopt;
    return record->window;
}

// "popup" + the next counter value, skipping ids that are taken.
template <class Record>
std::string next_popup_id(std::uint32_t& counter, const WindowRegistry<Record>& registry) {
    for (;;) {
        std::string id = "popup" + std::to_string(++counter);
        if (!registry.contains(id)) return id;
    }
}

inline std::string winclosed_line(std::string_view id) {
    return wire::events::kWinclosed + std::string(id);
}

// Tearing down a destroyed secondary window, in the order the other areas rely
// on: menus are released while the record is still registered, per-window
// tables are purged before WINCLOSED goes out, and the controller is closed
// after it. `Steps` provides:
//   release_menus(id, record&), purge_tables(id), send(line),
//   close_controller(record&)
// The record is freed when this returns. False when the handle names no record.
template <class Record, class Steps>
bool destroy_window(WindowRegistry<Record>& registry,
                    const typename WindowRegistry<Record>::Handle& window, Steps& steps) {
    const std::string id = registry.id_of(window);
    if (id.empty()) return false;
    steps.release_menus(id, *registry.find(id));
    auto node = registry.extract(id);
    steps.purge_tables(id);
    steps.send(winclosed_line(id));
    steps.close_controller(node.mapped());
    return true;
}

} // namespace zelkor::windows
