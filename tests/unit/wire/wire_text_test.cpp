#include "wire/wire_text.h"
#include "wire/line_assembler.h"

#include <gtest/gtest.h>

namespace zelkor::wire {
namespace {

TEST(WireUnescape, PairsAndLoneBackslash) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\\nb", "a\nb"},  {"\\r\\t", "\r\t"}, {"x\\", "x\\"}, {"\\q", "q"},
        {"\\\\n", "\\n"},   {"\\\"", "\""},     {"", ""},       {"plain text", "plain text"},
        {"\\\\\\", "\\\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wire_unescape(c.in), c.out) << c.in;
}

TEST(SplitTabs, KeepsEmptyFieldsAndSpaces) {
    using Strings = std::vector<std::string>;
    EXPECT_EQ(split_tabs("a\t\tb\t"), (Strings{"a", "", "b", ""}));
    EXPECT_EQ(split_tabs(""), (Strings{""}));
    EXPECT_EQ(split_tabs("\t"), (Strings{"", ""}));
    EXPECT_EQ(split_tabs(" a b "), (Strings{" a b "}));
    const auto fields = split_tabs("x\ty");
    EXPECT_EQ(field_or_empty(fields, 1), "y");
    EXPECT_EQ(field_or_empty(fields, 5), "");
}

TEST(NextWord, StopsAtSpaceOrEnd) {
    EXPECT_EQ(next_word("RET q1 0 {}", 4), "q1");
    EXPECT_EQ(next_word("RET q1", 4), "q1");
    EXPECT_EQ(next_word("RET  x", 4), "");
    EXPECT_EQ(next_word("RET", 3), "");
    EXPECT_EQ(next_word("RET", 10), "");
}

TEST(LineShapes, CutOrDrop) {
    EXPECT_EQ(cut_simple("TITLE hello world", "TITLE "), "hello world");
    EXPECT_EQ(cut_simple("TITLE ", "TITLE "), "");
    EXPECT_FALSE(cut_simple("title x", "TITLE "));

    using Parts = std::pair<std::string_view, std::string_view>;
    EXPECT_EQ(split_at_space("200 {\"a\": 1}"), Parts("200", "{\"a\": 1}"));
    EXPECT_EQ(split_at_space(" x"), Parts("", "x"));
    EXPECT_EQ(split_at_space("x "), Parts("x", ""));
    EXPECT_FALSE(split_at_space("x"));

    auto w = cut_window_form("TITLE@w1 My\tTitle", "TITLE@");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->window_id, "w1");
    EXPECT_EQ(w->rest, "My\tTitle");
    EXPECT_FALSE(cut_window_form("TITLE@w1", "TITLE@")); // no space after the id: dropped
    auto empty_id = cut_window_form("TITLE@ x", "TITLE@");
    ASSERT_TRUE(empty_id);
    EXPECT_EQ(empty_id->window_id, "");

    auto r = cut_request("DLG r7 open\tx", "DLG ");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reply_id, "r7");
    EXPECT_EQ(r->rest, "open\tx");
    auto r_empty = cut_request("GET r8 ", "GET ");
    ASSERT_TRUE(r_empty);
    EXPECT_EQ(r_empty->rest, "");
    EXPECT_FALSE(cut_request("GET r9", "GET "));
}

TEST(GotLine, ReplyIdAndJsonAsGiven) {
    EXPECT_EQ(got_line("q 1", "{\"ok\":true}"), "GOT q 1 {\"ok\":true}");
    EXPECT_TRUE(has_line_break(got_line("q", "{\n}")));
    EXPECT_TRUE(has_line_break("a\rb"));
    EXPECT_FALSE(has_line_break(kUnsupportedJson));
}

std::vector<std::string> feed_all(const std::vector<std::string>& chunks, std::string* rest) {
    LineAssembler assembler;
    std::vector<std::string> lines;
    for (const auto& chunk : chunks)
        assembler.feed(chunk, [&](std::string_view line) { lines.emplace_back(line); });
    if (rest) *rest = std::string(assembler.pending());
    return lines;
}

TEST(LineAssembler, LinesAcrossAndWithinReads) {
    using Strings = std::vector<std::string>;
    std::string rest;
    EXPECT_EQ(feed_all({"A 1\nB 2\n"}, &rest), (Strings{"A 1", "B 2"}));
    EXPECT_EQ(rest, "");
    EXPECT_EQ(feed_all({"PI", "PE 1", "2\n"}, &rest), (Strings{"PIPE 12"}));
    EXPECT_EQ(feed_all({"\n\nX\n\n"}, &rest), (Strings{"X"}));     // empty lines dropped
    EXPECT_EQ(feed_all({"QUIT\r\n"}, &rest), (Strings{"QUIT\r"})); // CR kept
    EXPECT_EQ(feed_all({"done\npartial"}, &rest), (Strings{"done"}));
    EXPECT_EQ(rest, "partial");
    const std::string big(10000, 'x');
    EXPECT_EQ(
        feed_all({big.substr(0, 4096), big.substr(4096, 4096), big.substr(8192) + "\n"}, &rest),
        (Strings{big}));
}

} // namespace
} // namespace zelkor::wire
