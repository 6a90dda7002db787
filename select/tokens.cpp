// Splitting a typed list of numbers into tokens.
#include "select/tokens.h"

#include <algorithm>
#include <climits>

namespace dv {

// Reads each run between commas and blanks as an optional sign and leading digits; token text
// points into the caller's buffer, which must outlive the result.
std::vector<NumberToken> number_tokens(std::string_view text) {
  std::vector<NumberToken> out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ',' || text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = std::min(text.find_first_of(", ", i), text.size());
    NumberToken t;
    t.text = text.substr(i, end - i);
    i = end;
    size_t k = 0;
    bool negative = false;
    if (k < t.text.size() && (t.text[k] == '-' || t.text[k] == '+')) negative = t.text[k++] == '-';
    t.number = k < t.text.size() && t.text[k] >= '0' && t.text[k] <= '9';
    long long v = 0;
    // Capping after each digit keeps a long run from overflowing.
    for (; k < t.text.size() && t.text[k] >= '0' && t.text[k] <= '9'; ++k)
      v = std::min(v * 10 + (t.text[k] - '0'), 1LL << 40);
    // "12-15" gives 12 with whole false; a lone "-" is no number.
    t.whole = t.number && k == t.text.size();
    t.wide = negative ? -v : v;
    // The lower bound INT_MIN + 1 keeps -value within int.
    t.value = static_cast<int>(std::clamp<long long>(t.wide, INT_MIN + 1, INT_MAX));
    out.push_back(t);
  }
  return out;
}

}  // namespace dv
