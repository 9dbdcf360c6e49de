// A control-pipe reader on a thread of its own, so the stand-in never waits on
// a full pipe while the test is busy elsewhere; lines are kept for matching.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "standin.h"

namespace peer::standin {

// Reads report lines on a thread of its own, so the stand-in never waits on a
// full pipe while the UI thread is busy in the engine.
class report_log {
  public:
    explicit report_log(control_server& server) : server_(server) {}
    ~report_log() { stop(); }

    void start() {
        reader_ = std::thread([this] {
            while (!stopping_) {
                if (auto line = server_.next(200ms)) {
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
    // Lines from `from` on whose leading fields are `prefix` (absent fields never match).
    std::vector<fields> matching(const std::vector<std::string>& prefix, std::size_t from = 0) {
        std::lock_guard guard(lock_);
        std::vector<fields> out;
        for (std::size_t i = from; i < lines_.size(); ++i) {
            if (starts_with(lines_[i], prefix)) out.push_back(lines_[i]);
        }
        return out;
    }
    std::string text(std::size_t from = 0) {
        std::lock_guard guard(lock_);
        std::string out;
        for (std::size_t i = from; i < lines_.size(); ++i) {
            for (const auto& f : lines_[i])
                out += (f ? *f : "-") + " ";
            out += "\n";
        }
        return out;
    }

    // The first line from `from` on that matches, waiting up to `limit` for it.
    std::optional<fields> wait_for(const std::vector<std::string>& prefix,
                                   duration limit = patience, std::size_t from = 0) {
        std::optional<fields> found;
        wait_until(
            [&] {
                auto lines = matching(prefix, from);
                if (!lines.empty()) found = lines.front();
                return found.has_value();
            },
            limit);
        return found;
    }

    static bool starts_with(const fields& line, const std::vector<std::string>& prefix) {
        if (line.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (!line[i] || (prefix[i] != "*" && *line[i] != prefix[i])) return false;
        }
        return true;
    }

  private:
    control_server& server_;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::vector<fields> lines_;
};

} // namespace peer::standin
