// The pattern helpers shared by selection, indexing and the sort keys:
// wildcard match and the number in a disk name (the file-spec split is the
// list editor's, console/list_editor.h).
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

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

namespace {

// Up to eight bytes of a field as a number, the first byte lowest.
inline uint64_t load_word(const char* p, size_t n) {
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

}  // namespace

// A plain text matches a field that holds the same bytes and then its
// terminator (what follows that carries no meaning), letters in either
// case: with 0x20 set in both at the pattern's letters, and only the
// text's bytes and the terminator compared, that is one compare of words.
SpecTest::SpecTest(const std::vector<FileSpec>& specs) {
  auto half = [](const std::string& p, size_t field) {
    Half h;
    if (p == "*") return h;
    // (A lower-case letter in a pattern matches no folded text: left to
    // the general walk too.)
    const bool plain =
        p.size() < field && p.find_first_of(std::string_view("*?\0", 3)) == std::string::npos &&
        std::none_of(p.begin(), p.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!plain) {
      h.kind = Kind::kWild;
      h.pattern = p;
      return h;
    }
    h.kind = Kind::kPlain;
    for (size_t i = 0; i < p.size(); ++i)
      if (p[i] >= 'A' && p[i] <= 'Z') h.letters |= uint64_t{0x20} << (8 * i);
    // The terminator of a full name is the field's ninth byte, looked at
    // on its own.
    const size_t compared = std::min(p.size() + 1, size_t{8});
    h.last = p.size() + 1 > compared;
    h.mask = compared == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * compared)) - 1;
    h.word = (load_word(p.data(), p.size()) | h.letters) & h.mask;
    return h;
  };
  for (const FileSpec& s : specs) {
    specs_.push_back({half(s.name, sizeof(FileEntry::name)), half(s.ext, sizeof(FileEntry::ext))});
    wild_ =
        wild_ || specs_.back().name.kind == Kind::kWild || specs_.back().ext.kind == Kind::kWild;
  }
}

template <size_t N>
bool SpecTest::plain_matches(const Half& h, const char (&field)[N]) {
  return h.kind == Kind::kAll ||
         (((load_word(field, std::min(N, size_t{8})) | h.letters) & h.mask) == h.word &&
          (!h.last || field[N - 1] == 0));
}

template <size_t N>
bool SpecTest::half_matches(const Half& h, const char (&field)[N]) {
  if (h.kind == Kind::kWild) return wild_match(h.pattern, field_text(field));
  return plain_matches(h, field);
}

bool SpecTest::any(const FileEntry& f) const { return wild_ ? any_wild(f) : any_plain(f); }

// Without a call in the loop: the common patterns are a leaf's few
// compares, with no registers to save.
bool SpecTest::any_plain(const FileEntry& f) const {
  for (const Spec& s : specs_)
    if (plain_matches(s.name, f.name) && plain_matches(s.ext, f.ext)) return true;
  return false;
}

bool SpecTest::any_wild(const FileEntry& f) const {
  for (const Spec& s : specs_)
    if (half_matches(s.name, f.name) && half_matches(s.ext, f.ext)) return true;
  return false;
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
