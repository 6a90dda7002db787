// The option and key lists the user types: tokens at commas and blanks,
// each read as a decimal number with an optional sign.
#pragma once
#include <string_view>
#include <vector>

namespace dv {

struct NumberToken {
  std::string_view text;
  bool number = false;  // begins with a number (after an optional sign)
  bool whole = false;   // nothing follows the digits
  int value = 0;        // saturated at the int range
  long long wide = 0;   // saturated far beyond 32 bits
};

std::vector<NumberToken> number_tokens(std::string_view text);

}  // namespace dv
