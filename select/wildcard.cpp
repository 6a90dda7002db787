// The pattern helpers shared by selection, indexing and the sort keys:
// wildcard match and the number in a disk name (the file-spec split is the
// list editor's, console/list_editor.h).
#include <cctype>

#include "select/select.h"

namespace dv {
namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool wild_match(std::string_view pattern, std::string_view text) {
  if (pattern.size() > 1 && pattern[0] == '*') {
    // A substring search: the rest is plain characters.
    std::string_view rest = pattern.substr(1);
    if (text.size() < rest.size()) return false;
    for (size_t at = 0; at + rest.size() <= text.size(); ++at) {
      size_t i = 0;
      while (i < rest.size() && fold(text[at + i]) == rest[i]) ++i;
      if (i == rest.size()) return true;
    }
    return false;
  }
  size_t t = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (t < text.size()) ++t;  // also matches the end of the text
      continue;
    }
    if (t >= text.size() || fold(text[t]) != p) return false;
    ++t;
  }
  return t == text.size();
}

long disk_number(std::string_view name) {
  size_t i = 0;
  while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
  // Saturates instead of overflowing on a long run of digits; the value
  // compares as a signed 32-bit number.
  long long v = 0;
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
    v = std::min<long long>(v * 10 + (name[i] - '0'), 0x7FFFFFFF);
  return static_cast<long>(v);
}

}  // namespace dv
