// The menu icons' cache: results by icon text, least recently used first out,
// except those the caller says are still shown. Plain code; the bitmaps and
// their deletion stay with menu_icons.cpp. UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelkor::menu_icons {

// Each bitmap is a GDI object, and a process has 10,000 by default.
inline constexpr std::size_t kIconCacheSize = 256;

template <class Value> class IconCache {
  public:
    explicit IconCache(std::size_t capacity) : capacity_(capacity) {}
    // The index points into the order list.
    IconCache(const IconCache&) = delete;
    IconCache& operator=(const IconCache&) = delete;

    // The value, now the most recently used; null when absent.
    const Value* find(std::string_view key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, found->second);
        return &found->second->second;
    }

    // Enters a key that is not in the cache as the most recently used.
    void insert(std::string key, Value value) {
        order_.emplace_front(std::move(key), std::move(value));
        index_.emplace(order_.front().first, order_.begin());
    }

    bool over_capacity() const { return order_.size() > capacity_; }

    // While over capacity, removes the least recently used entry that `keep`
    // does not hold on to, never the most recently used one (the caller is
    // about to hand it out). The removed values, for the caller to free.
    std::vector<Value> trim(const std::function<bool(const Value&)>& keep) {
        std::vector<Value> removed;
        if (order_.empty()) return removed;
        auto it = std::prev(order_.end());
        while (order_.size() > capacity_ && it != order_.begin()) {
            const auto older = std::prev(it);
            if (!keep(it->second)) {
                index_.erase(it->first);
                removed.push_back(std::move(it->second));
                order_.erase(it);
            }
            it = older;
        }
        return removed;
    }

    std::size_t size() const { return order_.size(); }
    // Most recently used first.
    std::vector<std::string> keys() const {
        std::vector<std::string> keys;
        for (const auto& entry : order_)
            keys.push_back(entry.first);
        return keys;
    }

  private:
    using Entries = std::list<std::pair<std::string, Value>>;
    std::size_t capacity_;
    Entries order_; // most recently used first
    std::map<std::string, typename Entries::iterator, std::less<>> index_;
};

} // namespace zelkor::menu_icons
