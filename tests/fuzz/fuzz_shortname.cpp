// Fuzz target for short names: a list of host names (one per line, as a
// directory could hold them, UTF-8 or not) gets its 8.3 names with the code
// page conversion. Each is upper case, fits 8.3, holds no character DOS
// refuses, and no two names of the directory share one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/dirsearch.h"

namespace {

bool valid_part(const std::string& s, size_t max) {
  if (s.empty() || s.size() > max) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == ' ') return false;
    if (std::string_view("\"*+,/:;<=>?[\\]|.").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
    if (c >= 'a' && c <= 'z') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  std::string cur;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '\n') {
      // What a host directory can hold: no "/", no NUL, not "." or "..".
      if (!cur.empty() && cur != "." && cur != ".." && cur.find('/') == std::string::npos &&
          cur.find('\0') == std::string::npos)
        names.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  if (names.size() > 4096) return 0;
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  const std::vector<std::string> shorts = dv::platform::make_short_names(names);
  if (shorts.size() != names.size()) std::abort();
  std::set<std::string> seen;
  for (const std::string& s : shorts) {
    size_t dot = s.find('.');
    std::string base = s.substr(0, dot);
    if (!valid_part(base, 8)) std::abort();
    if (dot != std::string::npos && !valid_part(s.substr(dot + 1), 3)) std::abort();
    if (!seen.insert(s).second) std::abort();
  }
  return 0;
}
