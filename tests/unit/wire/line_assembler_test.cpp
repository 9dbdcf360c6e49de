#include "wire/line_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor::wire {
namespace {

struct Framed {
    std::vector<std::string> lines;
    std::string pending;
};

// Feeds `stream` cut at the given ends of pieces (the last piece runs to the end).
Framed feed_pieces(const std::string& stream, const std::vector<std::size_t>& cuts) {
    LineAssembler assembler;
    Framed out;
    std::size_t from = 0;
    auto feed = [&](std::size_t to) {
        assembler.feed(std::string_view(stream).substr(from, to - from),
                       [&](std::string_view line) { out.lines.emplace_back(line); });
        from = to;
    };
    for (std::size_t cut : cuts)
        feed(cut);
    feed(stream.size());
    out.pending = std::string(assembler.pending());
    return out;
}

std::vector<std::size_t> cuts_every(std::size_t step, std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = step; at < size; at += step)
        cuts.push_back(at);
    return cuts;
}

// Pieces whose sizes cycle through `sizes`.
std::vector<std::size_t> cuts_cycling(const std::vector<std::size_t>& sizes, std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0, i = 0;; ++i) {
        at += sizes[i % sizes.size()];
        if (at >= size) return cuts;
        cuts.push_back(at);
    }
}

TEST(LineAssembler, FramesAlikeHoweverTheStreamIsCut) {
    const std::string long_line = "EVAL " + std::string(10000, 'y');
    const std::string stream = "EVAL a\nRET 1 0 {}\r\n\n\nQUIT\r\n\r\n" + long_line + "\n\nX\nTAIL";
    const std::vector<std::string> lines = {"EVAL a", "RET 1 0 {}\r", "QUIT\r",
                                            "\r",     long_line,      "X"};

    const struct {
        const char* name;
        std::vector<std::size_t> cuts;
    } chunkings[] = {
        {"one read", {}},
        {"1-byte reads", cuts_every(1, stream.size())},
        {"2-byte reads", cuts_every(2, stream.size())},
        {"3-byte reads", cuts_every(3, stream.size())},
        {"7-byte reads", cuts_every(7, stream.size())},
        {"4096-byte reads", cuts_every(4096, stream.size())},
        {"reads of 1, 4095, 2, 13 bytes", cuts_cycling({1, 4095, 2, 13}, stream.size())},
        {"an empty read first", {0}},
    };
    for (const auto& c : chunkings) {
        const Framed got = feed_pieces(stream, c.cuts);
        EXPECT_EQ(got.lines, lines) << c.name;
        EXPECT_EQ(got.pending, "TAIL") << c.name;
    }
    // Two reads, cut at every position: every LF, CR and line start on either side.
    for (std::size_t at = 0; at <= stream.size(); ++at) {
        const Framed got = feed_pieces(stream, {at});
        ASSERT_EQ(got.lines, lines) << "cut at " << at;
        ASSERT_EQ(got.pending, "TAIL") << "cut at " << at;
    }
}

TEST(LineAssembler, LongLineOverManyReadsIsHandedOnceWithTheLinesAfterIt) {
    const std::string long_line = "RET 7 0 \"" + std::string(3 * 1024 * 1024, 'z') + "\"";
    const std::string stream = long_line + "\nQUIT\nnext";
    for (std::size_t step : {std::size_t{4096}, std::size_t{65536}}) {
        const Framed got = feed_pieces(stream, cuts_every(step, stream.size()));
        ASSERT_EQ(got.lines.size(), 2u) << step;
        EXPECT_TRUE(got.lines[0] == long_line) << step; // a 3 MB mismatch would flood the log
        EXPECT_EQ(got.lines[1], "QUIT") << step;
        EXPECT_EQ(got.pending, "next") << step;
    }
}

TEST(LineAssembler, OnlyEmptyLinesGiveNothing) {
    for (const std::string stream : {"\n", "\n\n\n", ""}) {
        const Framed got = feed_pieces(stream, cuts_every(1, stream.size()));
        EXPECT_TRUE(got.lines.empty()) << stream.size();
        EXPECT_EQ(got.pending, "");
    }
}

} // namespace
} // namespace zelkor::wire
