/*
 * Compares the output of json_string and json_quote with exact bytes, the surrounding quotes
 * included.
 */
#include "common/json_text.h"

#include <gtest/gtest.h>

namespace zelkor {
namespace {

TEST(JsonString, EscapesExactlyTheControlBytesQuoteAndBackslash) {
    // Texts with a zero byte are built with an explicit length, because a plain literal would end
    // at the zero. Escaping of control bytes stops at 0x1F, so 0x7F passes through unchanged.
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\tb", "\"a\\tb\""},
        {"\n\r", "\"\\n\\r\""},
        {"\b\t\n\f\r", "\"\\u0008\\t\\n\\u000c\\r\""},
        {std::string("\x00", 1), "\"\\u0000\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\x01\x0b\x1f", "\"\\u0001\\u000b\\u001f\""},
        {"\x7f", "\"\x7f\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {"/</script>", "\"/</script>\""},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
        {"\xe2\x80\xa8", "\"\xe2\x80\xa8\""}, // U+2028 as it is
        {"\xff\xfe\x80", "\"\xff\xfe\x80\""}, // no UTF-8 validation
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_string(c.in), c.out) << c.in;
}

// The engine's quoting differs only in backspace and form feed.
TEST(JsonQuote, WritesBackspaceAndFormFeedShort) {
    EXPECT_EQ(json_quote("\b\t\n\f\r\x01\""), "\"\\b\\t\\n\\f\\r\\u0001\\\"\"");
    // None of these texts holds a backspace or form feed, so both functions have to agree, also on
    // 0x1F, which has no short form.
    for (const std::string text : {"", "plain", "caf\xc3\xa9", "a\\b", "\x1f\x7f"})
        EXPECT_EQ(json_quote(text), json_string(text)) << text;
}

} // namespace
} // namespace zelkor
