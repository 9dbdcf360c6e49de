// Numbers in wire and command-line text: the scanf patterns
// the commands use ("%d", "%lf", "%3s", "%dx%d", "%d %d") and atoi/atof, read
// from a string_view without needing a terminator. Each reader reports how many
// items it converted, as scanf does; integers saturate instead of overflowing.
// Plain code; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor {

class TextScanner {
  public:
    explicit TextScanner(std::string_view text) : text_(text) {}

    std::optional<int> integer();                            // %d
    std::optional<double> decimal();                         // %lf
    std::optional<std::string> word(std::size_t max_length); // %Ns
    void skip_space();                                       // a space in the format
    bool literal(char ch);                                   // an ordinary character in the format

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// "%dx%d" and "%d %d": fills what converts, returns the count.
int scan_int_x_int(std::string_view text, int& first, int& second);
int scan_int_int(std::string_view text, int& first, int& second);

// atoi and atof: the number at the start, 0 when there is none.
int text_atoi(std::string_view text);
double text_atof(std::string_view text);

} // namespace zelkor
