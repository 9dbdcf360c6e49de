// What an area keeps per browser (its event subscriptions, mostly), by window
// id: a slot lives until its webview is gone, when host drops it. UI thread.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "host/seams.h"

namespace zelkor::host {

template <class T> class WebviewSlots {
  public:
    // Subscribes to webview gone: the slots must outlive the seams' events, as
    // an area's members do.
    explicit WebviewSlots(Seams& seams) {
        seams.on_webview_gone([this](const std::string& id) { slots_.erase(id); });
    }
    WebviewSlots(const WebviewSlots&) = delete;
    WebviewSlots& operator=(const WebviewSlots&) = delete;

    // The window's slot, made empty when it has none; a new value replaces the old.
    T& operator[](const std::string& id) { return slots_[id]; }
    void put(const std::string& id, T value) { slots_.insert_or_assign(id, std::move(value)); }
    T* find(const std::string& id) {
        const auto found = slots_.find(id);
        return found == slots_.end() ? nullptr : &found->second;
    }
    void erase(const std::string& id) { slots_.erase(id); }
    bool empty() const { return slots_.empty(); }
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }

  private:
    std::map<std::string, T> slots_;
};

} // namespace zelkor::host
