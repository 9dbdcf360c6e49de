/*
 * Pins how json_value picks one member by key or one element by index out of JSON text. Strings
 * come back unescaped, while numbers, literals, arrays and objects come back as their raw text.
 * Failure has no separate signal: the result is just empty. The last test feeds json_quote's
 * output back through json_value to show that the two agree on escapes.
 */
#include <gtest/gtest.h>

#include "common/json_text.h"
#include "webview/detail/json.h"

namespace webview::detail {
namespace {

TEST(JsonValue, FindsTopLevelMembers) {
    struct Row {
        std::string json, key, out;
    };
    const Row rows[] = {
        {R"({"id":"1a2b","method":"__invoke","params":["x"]})", "id", "1a2b"},
        {R"({"id":"1a2b","method":"__invoke","params":["x"]})", "method", "__invoke"},
        {R"({"id":"1a2b","method":"__invoke","params":["x"]})", "params", R"(["x"])"},
        {R"( { "a" : 12 , "b" : true } )", "a", "12"},
        {R"({"a":12,"b":true})", "b", "true"},
        {R"({"a":null})", "a", "null"},
        {R"({"a":-1.5e3})", "a", "-1.5e3"},
        {R"({"a":{"b":"}","c":[1,{"d":2}]},"e":3})", "a", R"({"b":"}","c":[1,{"d":2}]})"},
        {R"({"a":{"e":1},"e":3})", "e", "3"},
        {R"({"s":"q\"b\\s\/\b\f\n\r\t"})", "s", "q\"b\\s/\b\f\n\r\t"},
        {R"({"s":"\u0041"})", "s", ""},
        {R"({"s":"\x"})", "s", ""},
        {R"({"s":""})", "s", ""},
        {R"({"a":1})", "missing", ""},
        {R"({})", "a", ""},
        {R"(not json)", "a", ""},
        {R"(["a"])", "a", ""},
        {R"({"a":"unterminated)", "a", ""},
        {R"({"a":[1,2)", "a", ""},
        {R"({"a" 1})", "a", ""},
        {R"({"k\"ey":5})", "k\"ey", "5"},
        {R"({"a":"x"} trailing)", "a", "x"},
        {"", "a", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(json_value(r.json, r.key), r.out) << r.json;
}

TEST(JsonValue, FindsArrayElements) {
    struct Row {
        std::string json;
        std::size_t index;
        std::string out;
    };
    // An index past the end gives empty text, and an object is not indexable even when it has a
    // key "0".
    const Row rows[] = {
        {R"(["a","b","c"])", 0, "a"},
        {R"(["a","b","c"])", 2, "c"},
        {R"(["a","b","c"])", 3, ""},
        {R"([ 1 , [2,3] , {"x":"]"} ])", 1, "[2,3]"},
        {R"([ 1 , [2,3] , {"x":"]"} ])", 2, R"({"x":"]"})"},
        {R"([])", 0, ""},
        {R"({"0":1})", 0, ""},
        {R"(["\u00e9"])", 0, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(json_value(r.json, r.index), r.out) << r.json;
}

TEST(JsonValue, QuoteRoundTripsThroughValue) {
    // Every control byte json_quote writes as \u00xx cannot come back (no \u
    // decoding); everything else does.
    const std::string texts[] = {"", "plain", "a\"b\\c", "tab\there\nline", "\xc3\xa9\xff"};
    // The text ending in \xff is not valid UTF-8, so bytes must pass through unchanged.
    for (const auto& text : texts)
        EXPECT_EQ(json_value("{\"k\":" + zelkor::json_quote(text) + "}", "k"), text) << text;
}

} // namespace
} // namespace webview::detail
