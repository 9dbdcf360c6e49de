// Keeps every line a source gives, read on a thread of its own until stopped, so
// that the other end never waits on a full pipe while the test is busy elsewhere.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "peer.h"

namespace peer {

template <typename Line> class LineCollector {
  public:
    // Returns the next line, or nothing when none came within the given time.
    using Source = std::function<std::optional<Line>(Duration)>;

    explicit LineCollector(Source next) : next_(std::move(next)) {}
    ~LineCollector() { stop(); }
    LineCollector(const LineCollector&) = delete;
    LineCollector& operator=(const LineCollector&) = delete;

    void start() {
        reader_ = std::thread([this] {
            while (!stopping_) {
                if (auto line = next_(200ms)) {
                    std::lock_guard guard(lock_);
                    lines_.push_back(std::move(*line));
                }
            }
        });
    }
    void stop() {
        stopping_ = true;
        if (reader_.joinable()) reader_.join();
    }
    std::size_t size() {
        std::lock_guard guard(lock_);
        return lines_.size();
    }
    // The lines from index `first` on that `keep` accepts.
    template <typename Pred> std::vector<Line> select(Pred keep, std::size_t first = 0) {
        std::lock_guard guard(lock_);
        std::vector<Line> out;
        for (std::size_t i = first; i < lines_.size(); ++i)
            if (keep(lines_[i])) out.push_back(lines_[i]);
        return out;
    }

  private:
    Source next_;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::vector<Line> lines_;
};

} // namespace peer
