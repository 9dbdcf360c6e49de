// A control-pipe reader on a thread of its own, so the stand-in never waits on
// a full pipe while the test is busy elsewhere; lines are kept for matching.
#pragma once

#include "line_collector.h"
#include "standin.h"

namespace peer::standin {

// A field's text, "-" for an absent one (as the stand-in writes it).
inline std::string text_of(const std::optional<std::string>& field) {
    return field.value_or("-");
}

// Field `index` of each line, "-" where a line is shorter or the field absent.
inline std::vector<std::string> field_texts(const std::vector<Fields>& lines, std::size_t index) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(line.size() > index ? text_of(line[index]) : "-");
    return out;
}

class ReportLog {
  public:
    explicit ReportLog(ControlServer& server)
        : server_(server), lines_([&server](Duration limit) { return server.next(limit); }) {}

    void start() { lines_.start(); }
    void stop() { lines_.stop(); }
    std::size_t size() { return lines_.size(); }
    // Lines from `from` on whose leading fields are `prefix` (absent fields never match).
    std::vector<Fields> matching(const std::vector<std::string>& prefix, std::size_t from = 0) {
        return lines_.select([&](const Fields& line) { return starts_with(line, prefix); }, from);
    }
    std::string text(std::size_t from = 0) {
        std::string out;
        for (const auto& line : lines_.select([](const Fields&) { return true; }, from)) {
            for (const auto& f : line)
                out += (f ? *f : "-") + " ";
            out += "\n";
        }
        return out;
    }

    // The first line from `from` on that matches, waiting up to `limit` for it.
    std::optional<Fields> wait_for(const std::vector<std::string>& prefix,
                                   Duration limit = kPatience, std::size_t from = 0) {
        std::optional<Fields> found;
        wait_until(
            [&] {
                auto lines = matching(prefix, from);
                if (!lines.empty()) found = lines.front();
                return found.has_value();
            },
            limit);
        return found;
    }

    // The lines from `from` on that match, once there are `count` of them; what
    // there is at the deadline.
    std::vector<Fields> wait_count(const std::vector<std::string>& prefix, std::size_t count,
                                   std::size_t from = 0, Duration limit = kPatience) {
        std::vector<Fields> found;
        wait_until(
            [&] {
                found = matching(prefix, from);
                return found.size() >= count;
            },
            limit);
        return found;
    }

    // Browser mode: the JSON result of `script` run in the page of webview `view`
    // (the stand-in's "probe"); nothing when no result came in time.
    std::optional<std::string> probe(const std::string& view, const std::string& script,
                                     Duration limit = kPatience) {
        const std::size_t mark = size();
        if (!server_.inject({view, "probe", script})) return std::nullopt;
        const auto line = wait_for({view, "probed"}, limit, mark);
        if (!line || line->size() < 3 || !(*line)[2]) return std::nullopt;
        return *(*line)[2];
    }

    // The size once every report the stand-in wrote before now has arrived (it
    // answers a ping only after them), so that a mark taken here never lets a late
    // report of earlier work count as later work's.
    std::size_t settled_size() {
        const std::string token = "settle" + std::to_string(++settles_);
        const std::size_t before = size();
        if (server_.inject({"standin", "ping", token}))
            wait_for({"standin", "pong", token}, kPatience, before);
        return size();
    }

    static bool starts_with(const Fields& line, const std::vector<std::string>& prefix) {
        if (line.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (!line[i] || (prefix[i] != "*" && *line[i] != prefix[i])) return false;
        }
        return true;
    }

  private:
    ControlServer& server_;
    LineCollector<Fields> lines_;
    int settles_ = 0;
};

} // namespace peer::standin
