// Turns the byte stream read from the pipe into wire lines. Owned by the pipe
// reader thread alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelkor::wire {

class LineAssembler {
  public:
    // Appends `bytes` and calls `on_line(std::string_view)` for every complete,
    // non-empty line, in order. A CR before the LF stays part of the line.
    //
    // Only the new bytes are searched for LF: a line of many megabytes arrives in
    // thousands of reads, and searching it from its start after every read would
    // make reading it quadratic.
    template <typename OnLine> void feed(std::string_view bytes, OnLine&& on_line) {
        std::size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            pending_.append(bytes);
            return;
        }
        // The first line may have begun in earlier reads; hand it over from pending.
        pending_.append(bytes.substr(0, lf));
        if (!pending_.empty()) on_line(std::string_view(pending_));
        // Later lines lie wholly inside this read: hand them over in place.
        std::size_t start = lf + 1;
        while ((lf = bytes.find('\n', start)) != std::string_view::npos) {
            if (lf > start) on_line(bytes.substr(start, lf - start));
            start = lf + 1;
        }
        pending_.assign(bytes.substr(start));
        // A long line leaves a large buffer behind; give it back rather than keep it.
        if (pending_.capacity() > kKeptCapacity) std::string(pending_).swap(pending_);
    }

    std::string_view pending() const { return pending_; }

  private:
    static constexpr std::size_t kKeptCapacity = 64 * 1024;

    std::string pending_; // the start of a line not yet ended by LF
};

} // namespace zelkor::wire
