/*
 * Checks the number readers against the behaviour of the C library's scanning and conversion
 * functions. The two scanners return how many numbers they read and write only those, so the
 * caller's own values remain as defaults for the rest.
 */
#include "common/text_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace zelkor {
namespace {

TEST(TextScan, ReadsLikeTheCLibrary) {
    using Pair = std::pair<int, int>;
    // "800x" gives a count of 1: the width becomes 800 and the height stays 400. Space is skipped
    // before a number but not before the x, so "800x 600" reads both and "800 x600" only the
    // first.
    const struct {
        std::string_view text;
        int count_x, w, h;  // "%dx%d" from 600 x 400
        int count_sp, a, b; // "%d %d" from -1 -1
    } cases[] = {
        {"800x600", 2, 800, 600, 1, 800, -1},
        {"800x", 1, 800, 400, 1, 800, -1},
        {"abc", 0, 600, 400, 0, -1, -1},
        {"", 0, 600, 400, 0, -1, -1},
        {"x600", 0, 600, 400, 0, -1, -1},
        {" +12x-7", 2, 12, -7, 1, 12, -1},
        {"800 x600", 1, 800, 400, 1, 800, -1},
        {"800x 600", 2, 800, 600, 1, 800, -1},
        {"10 20", 1, 10, 400, 2, 10, 20},
        {"10-20", 1, 10, 400, 2, 10, -20}, // the format's space matches no space too
        {"10,20", 1, 10, 400, 1, 10, -1},
        {"99999999999x-99999999999", 2, INT_MAX, INT_MIN, 1, INT_MAX, -1},
        {std::string_view("12\0x5", 5), 1, 12, 400, 1, 12, -1},
    };
    for (const auto& c : cases) {
        // The variables are set anew for each case, so a number that was not read shows up as its
        // starting value.
        int w = 600, h = 400, a = -1, b = -1;
        EXPECT_EQ(scan_int_x_int(c.text, w, h), c.count_x) << c.text;
        EXPECT_EQ(Pair(w, h), Pair(c.w, c.h)) << c.text;
        EXPECT_EQ(scan_int_int(c.text, a, b), c.count_sp) << c.text;
        EXPECT_EQ(Pair(a, b), Pair(c.a, c.b)) << c.text;
    }
}

TEST(NumberReading, AtoiAtofAndTwoInts) {
    // Text without a leading number gives 0, and values out of range stop at the limits of int.
    const std::pair<std::string_view, int> ints[] = {
        {"42", 42},
        {"  -7x", -7},
        {"+3", 3},
        {"", 0},
        {"x1", 0},
        {"-", 0},
        {"\t\n9", 9},
        {"-99999999999", INT_MIN},
        {"99999999999", INT_MAX},
        {"  -42px", -42},
        {"px", 0},
    };
    for (auto [text, value] : ints)
        EXPECT_EQ(text_atoi(text), value) << text;
    // The literal with the zero byte is split so that the 5 does not become part of the octal
    // escape. Reading stops at that zero, although the view goes on, and gives 1.
    const std::pair<std::string_view, double> decimals[] = {
        {"0.5abc", 0.5},
        {"", 0.0},
        {std::string_view("1\0"
                          "5",
                          3),
         1.0},
        {"1.25x", 1.25},
        {"zoom", 0.0},
        {"  -2e1", -20.0},
    };
    for (auto [text, value] : decimals)
        EXPECT_DOUBLE_EQ(text_atof(text), value) << text;
}

} // namespace
} // namespace zelkor
