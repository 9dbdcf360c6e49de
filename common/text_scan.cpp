/*
 * Reads numbers and words from a string_view through a cursor, pos_, that the TextScanner methods
 * share and move forward. The free functions run those calls on a fresh scanner and stop at the
 * first item that fails, so an output argument that was not converted keeps its old value. A
 * failed number or word still leaves the cursor past the white space it skipped.
 */
#include "common/text_scan.h"

#include <climits>
#include <cstdlib>

namespace zelkor {
namespace {

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

void TextScanner::skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_]))
        ++pos_;
}

bool TextScanner::literal(char ch) {
    if (pos_ >= text_.size() || text_[pos_] != ch) return false;
    ++pos_;
    return true;
}

std::optional<int> TextScanner::integer() {
    skip_space();
    std::size_t i = pos_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) negative = text_[i++] == '-';
    const std::size_t digits = i;
    long long value = 0;
    // Growth stops once value passes INT_MAX, so the long long cannot overflow, yet the remaining
    // digits are still consumed: 99999999999 stops at 9999999999 and is clamped to INT_MAX.
    for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i)
        if (value <= INT_MAX) value = value * 10 + (text_[i] - '0');
    if (i == digits) return std::nullopt;
    pos_ = i;
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<double> TextScanner::decimal() {
    skip_space();
    const std::string rest(text_.substr(pos_)); // strtod needs the terminator
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) return std::nullopt;
    pos_ += static_cast<std::size_t>(end - rest.c_str());
    return value;
}

std::optional<std::string> TextScanner::word(std::size_t max_length) {
    skip_space();
    const std::size_t start = pos_;
    // A longer word is cut at max_length and its remainder is left for the next read.
    while (pos_ < text_.size() && pos_ - start < max_length && !is_space(text_[pos_]))
        ++pos_;
    if (pos_ == start) return std::nullopt;
    return std::string(text_.substr(start, pos_ - start));
}

int scan_int_x_int(std::string_view text, int& first, int& second) {
    TextScanner scan(text);
    auto a = scan.integer();
    if (!a) return 0;
    first = *a;
    // No white space is skipped before the x: 800x600 and 800x 600 give 2, but 800 x600 gives 1.
    if (!scan.literal('x')) return 1;
    auto b = scan.integer();
    if (!b) return 1;
    second = *b;
    return 2;
}

int scan_int_int(std::string_view text, int& first, int& second) {
    TextScanner scan(text);
    auto a = scan.integer();
    if (!a) return 0;
    first = *a;
    auto b = scan.integer(); // the space of the format matches any white space, or none
    if (!b) return 1;
    second = *b;
    return 2;
}

int text_atoi(std::string_view text) {
    return TextScanner(text).integer().value_or(0);
}

double text_atof(std::string_view text) {
    return TextScanner(text).decimal().value_or(0.0);
}

} // namespace zelkor
