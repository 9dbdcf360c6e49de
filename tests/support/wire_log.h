// Every line the launcher sends on a pipe, read on a thread of its own and kept
// for matching: a test waits for the lines it cares about, in any order, and the
// launcher never waits on a full pipe while the test is busy elsewhere.
#pragma once

#include <string>
#include <vector>

#include "line_collector.h"

namespace peer {

class WireLog {
  public:
    explicit WireLog(PipeServer& pipe)
        : lines_([&pipe](Duration limit) { return pipe.read_line(limit); }) {}

    void start() { lines_.start(); }
    void stop() { lines_.stop(); }
    std::size_t size() { return lines_.size(); }
    // The lines from index `first` on.
    std::vector<std::string> from(std::size_t first) {
        return select([](const std::string&) { return true; }, first);
    }
    std::vector<std::string> starting_with(const std::string& prefix, std::size_t first = 0) {
        return select([&](const std::string& l) { return l.starts_with(prefix); }, first);
    }
    std::vector<std::string> containing(const std::string& part, std::size_t first = 0) {
        return select([&](const std::string& l) { return l.find(part) != std::string::npos; },
                      first);
    }
    // How often exactly `line` arrived, from index `first` on.
    std::size_t count(const std::string& line, std::size_t first = 0) {
        return select([&](const std::string& l) { return l == line; }, first).size();
    }
    // Waits until `line` has arrived at or after index `first`.
    bool wait_for(const std::string& line, std::size_t first = 0, Duration limit = kPatience) {
        return wait_count(line, 1, limit, first);
    }
    // Waits until `line` has arrived `times` times (from index `first` on).
    bool wait_count(const std::string& line, std::size_t times, Duration limit = kPatience,
                    std::size_t first = 0) {
        return wait_until([&] { return count(line, first) >= times; }, limit);
    }
    std::string text() {
        std::string out;
        for (const auto& l : from(0))
            out += l + "\n";
        return out;
    }

  private:
    template <typename Pred> std::vector<std::string> select(Pred keep, std::size_t first) {
        return lines_.select(keep, first);
    }

    LineCollector<std::string> lines_;
};

} // namespace peer
