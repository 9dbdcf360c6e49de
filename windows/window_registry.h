// Window ids, the per-window records and the ordered window registry, with the
// lookups every window command uses. Plain code: the window handle is a template
// parameter (the platform side stores HWND), and the platform's own per-window
// part (controller, webview, menus) rides along as `Extra`. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/main_window_state.h"
#include "wire/events.h"

namespace zelkor::windows {

using host::FullscreenSave;
using host::FullscreenTracker;
using host::MainWindowState;
using host::NoExtra;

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

template <class Handle, class Extra = NoExtra> struct WindowRecord {
    Handle window{};
    bool transparent = false;
    bool frameless = false;
    int min_width = 0; // logical pixels; 0 means no floor
    int min_height = 0;
    std::string start_url;
    bool menu_bar_shown = true;
    Extra extra{};
};

// The ordered map id -> record. std::string compares its bytes as unsigned char,
// so every walk visits ids in ascending byte order.
template <class Record> class WindowRegistry {
  public:
    using Handle = decltype(Record{}.window);
    using Map = std::map<std::string, Record, std::less<>>;

    // False (and nothing changes) when the id is a main id or already registered.
    bool insert(std::string id, Record record) {
        if (is_main_id(id)) return false;
        return records_.try_emplace(std::move(id), std::move(record)).second;
    }

    // Takes the entry out; the record lives on in the returned node.
    typename Map::node_type extract(std::string_view id) {
        auto it = records_.find(id);
        if (it == records_.end()) return {};
        return records_.extract(it);
    }

    bool contains(std::string_view id) const { return records_.find(id) != records_.end(); }

    Record* find(std::string_view id) { return find_in(records_, id); }
    const Record* find(std::string_view id) const { return find_in(records_, id); }

    // The id of the first record, in id order, whose window is `window`; empty
    // when none is.
    std::string id_of(const Handle& window) const {
        for (const auto& [id, record] : records_)
            if (record.window == window) return id;
        return {};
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
        if (is_main_id(id)) return nullptr;
        auto it = records.find(id);
        return it == records.end() ? nullptr : &it->second;
    }

    Map records_;
};

// id -> window handle: main ids give the main window's handle (none in
// no-main-window mode), other ids the record's window or none.
template <class Main, class Record>
std::optional<typename WindowRegistry<Record>::Handle>
window_of(std::string_view id, const Main& main, const WindowRegistry<Record>& registry) {
    using Handle = typename WindowRegistry<Record>::Handle;
    if (is_main_id(id)) {
        if (main.window == Handle{}) return std::nullopt;
        return main.window;
    }
    if (const Record* record = registry.find(id)) return record->window;
    return std::nullopt;
}

// The window WINCLOSE posts WM_CLOSE to: registered windows only, never the main.
template <class Main, class Record>
std::optional<typename WindowRegistry<Record>::Handle>
winclose_target(std::string_view id, const Main& main, const WindowRegistry<Record>& registry) {
    auto window = window_of(id, main, registry);
    if (!window || *window == main.window) return std::nullopt;
    return window;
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
