// Turns the byte stream read from the pipe into wire lines. Owned by the pipe
// reader thread alone.
#pragma once

#include <string>
#include <string_view>

namespace zelkor::wire {

class line_assembler {
  public:
    // Appends `bytes` and calls `on_line(std::string_view)` for every complete,
    // non-empty line, in order. A CR before the LF stays part of the line.
    template <typename OnLine> void feed(std::string_view bytes, OnLine&& on_line) {
        pending_.append(bytes);
        std::size_t start = 0;
        for (;;) {
            const std::size_t lf = pending_.find('\n', start);
            if (lf == std::string::npos) break;
            if (lf > start) on_line(std::string_view(pending_).substr(start, lf - start));
            start = lf + 1;
        }
        pending_.erase(0, start);
    }

    std::string_view pending() const { return pending_; }

  private:
    std::string pending_;
};

} // namespace zelkor::wire
